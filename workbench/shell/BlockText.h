#pragma once

#include <QString>

namespace Larkspan {

// Appends `message` so that it stays one block of a text document (one entry
// of a log or console): its own line breaks become soft ones, and the
// document's frame marks, garbage in a message, become replacement characters.
void AppendAsOneBlock(QString& text, const QString& message);

} // namespace Larkspan
