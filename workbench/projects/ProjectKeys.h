#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Larkspan {

struct TProjectData;

// How a value is written in the project file.
enum class TKeyEncoding {
    Text,       // as it is
    Integer,    // decimal; "0x" reads as hexadecimal
    Flag,       // "1" or "0"
    Method,     // an integer whose low 8 bits are the HTTP method
    EditorText, // Base64 of the UTF-8 text, lines joined by CR LF
    Scheme,     // colouring scheme name, matched without case
    Templates,  // Base64 of the compact JSON of the request templates
};

// One key of the "Last session" section. Exactly one of the field accessors
// fits the encoding: text for Text, EditorText and Scheme; integer for
// Integer; flag for Flag; none for Method and Templates.
struct TProjectKey {
    QString Name;
    TKeyEncoding Encoding = TKeyEncoding::Text;
    QString* (*TextField)(TProjectData&) = nullptr;
    int* (*IntegerField)(TProjectData&) = nullptr;
    bool* (*FlagField)(TProjectData&) = nullptr;
    // Integers outside the range of their control are clamped to it; an
    // index outside its list counts as missing.
    int Minimum = 0;
    int Maximum = 0;
    bool IsIndex = false;
    // The value a missing key gives; without one it leaves the reset value.
    std::optional<int> MissingInteger;
    std::optional<bool> MissingFlag;
};

namespace ProjectKeys {

// The one section every key lives in.
QString Section();
// Every key, in the order a new file gets them.
const std::vector<TProjectKey>& All();
QStringList Names();

} // namespace ProjectKeys
} // namespace Larkspan
