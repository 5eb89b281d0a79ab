#include "Tamb/JSON/JsonStrings.h"

#include "Tamb/JSON/JString.h"

namespace Tamb {

IJArray StringsToJArray(const QStringList& lines)
{
    IJArray array = TJArray::CreateNew();
    array->Reserve(static_cast<int>(lines.size()));
    for (const QString& line : lines)
        array->AddOwned(TJString::CreateNew(line));
    return array;
}

QStringList JArrayToStrings(const IJArray& array)
{
    QStringList lines;
    if (!array)
        return lines;
    lines.reserve(array->Count());
    for (int i = 0; i < array->Count(); ++i)
        lines.append(array->GetMemory(i)->AsString());
    return lines;
}

} // namespace Tamb
