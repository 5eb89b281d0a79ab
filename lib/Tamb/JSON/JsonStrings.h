#pragma once

#include "Tamb/JSON/JArray.h"

#include <QStringList>

namespace Tamb {

// An array of strings made from a list of texts, in order.
IJArray StringsToJArray(const QStringList& lines);

// The texts of an array's elements, in order. Raises EJsonException when an
// element is not a string.
QStringList JArrayToStrings(const IJArray& array);

} // namespace Tamb
