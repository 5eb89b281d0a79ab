#include "shell/EditorSchemes.h"

#include <array>

namespace Larkspan::EditorSchemes {

namespace {

struct TScheme {
    const char* name;
    const char* caption;
};

constexpr std::array<TScheme, kSchemeCount> kSchemes{{
    {"SynGeneralSyn1", "None"},
    {"SynHTMLSyn1", "HTML"},
    {"SynJSONSyn1", "JSON"},
    {"SynXMLSyn1", "XML"},
    {"SynPHPSyn1", "PHP"},
    {"SynJavaSyn1", "Java Script"},
    {"SynCssSyn1", "CSS"},
}};

} // namespace

bool IsValidTag(int tag)
{
    return tag >= 0 && tag < kSchemeCount;
}

QString SchemeName(int tag)
{
    return IsValidTag(tag) ? QString::fromLatin1(kSchemes[tag].name) : QString();
}

QString SchemeCaption(int tag)
{
    return IsValidTag(tag) ? QString::fromLatin1(kSchemes[tag].caption) : QString();
}

int SchemeTagFromName(const QString& name)
{
    for (int tag = 0; tag < kSchemeCount; ++tag) {
        if (name == QLatin1String(kSchemes[tag].name))
            return tag;
    }
    return -1;
}

} // namespace Larkspan::EditorSchemes
