#pragma once

#include <QString>

// The colouring schemes of the text editors. Their names are stored in project
// files; their tags number the "Language" menu items.
namespace Larkspan::EditorSchemes {

enum TSchemeTag : int { None = 0, HTML = 1, JSON = 2, XML = 3, PHP = 4, JavaScript = 5, CSS = 6 };
constexpr int kSchemeCount = 7;

bool IsValidTag(int tag);
// Stored name of a scheme ("SynJSONSyn1"); empty for an invalid tag.
QString SchemeName(int tag);
// Menu caption of a scheme ("JSON"); empty for an invalid tag.
QString SchemeCaption(int tag);
// Tag of a stored name, or -1 when the name is unknown.
int SchemeTagFromName(const QString& name);

} // namespace Larkspan::EditorSchemes
