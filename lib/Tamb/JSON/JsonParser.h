#pragma once

#include "Tamb/JSON/JValue.h"

#include <QStringView>

namespace Tamb {

// Containers nested deeper than this are refused with an EJsonException, so
// hostile input cannot exhaust the stack of the recursive parser.
inline constexpr int kJsonMaxDepth = 512;

// Parses JSON text into a value tree. The parser is forgiving: upper-case
// literals, extra and trailing commas and a few other slips are accepted.
// Raises EJsonException with a message naming the problem.
IJValue ParseJson(QStringView source);
inline IJValue ParseJson(const QString& source)
{
    return ParseJson(QStringView(source));
}

namespace JsonParserDetail {

// The two halves of ParseJson, exposed for tests and the fuzzer, which check
// that they agree. Strict returns null when the text is not plain RFC 8259
// JSON (it never raises); Forgiving is the full parser.
IJValue ParseStrict(QStringView source);
IJValue ParseForgiving(QStringView source);

} // namespace JsonParserDetail

} // namespace Tamb
