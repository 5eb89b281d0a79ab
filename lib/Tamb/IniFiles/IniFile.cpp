/*
 * Holds an INI file as a list of lines and writes it back with comments, blank lines, key spelling
 * and spacing kept. FromBytes parses a whole text at once; TPieceReader takes it in pieces, leaves
 * most values undecoded and can skip those about to be replaced. Reads and writes both find a
 * key's line through FindKey, and a value is held as text, raw bytes, a producer of ASCII, or
 * marked unread. WriteTo resolves these forms while encoding line by line, and it refuses to write
 * while a value is still unread.
 */
#include "Tamb/IniFiles/IniFile.h"

#include "Tamb/Text/AnsiCodePage.h"
#include "Tamb/Text/TextLines.h"
#include "platform/AtomicFile.h"
#include "platform/HugePages.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace Tamb {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

// The byte-order mark is cut off before decoding, so a second one is text.
constexpr auto kDecoderFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// The fixed cuts of 3 and 2 bytes rest on EncodingOf having found that mark, so the bytes are at
// least that long.
QString DecodeWhole(QByteArrayView bytes, TIniEncoding encoding)
{
    switch (encoding) {
    case TIniEncoding::Ansi:
        return AnsiCodePage::Decode(bytes);
    case TIniEncoding::Utf8:
        return QStringDecoder(QStringConverter::Utf8, kDecoderFlags).decode(bytes.sliced(3));
    case TIniEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, kDecoderFlags).decode(bytes.sliced(2));
    case TIniEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, kDecoderFlags).decode(bytes.sliced(2));
    }
    return {};
}

QByteArray ByteOrderMark(TIniEncoding encoding)
{
    switch (encoding) {
    case TIniEncoding::Ansi:
        return {};
    case TIniEncoding::Utf8:
        return kUtf8Bom;
    case TIniEncoding::Utf16LE:
        return kUtf16LEBom;
    case TIniEncoding::Utf16BE:
        return kUtf16BEBom;
    }
    return {};
}

// ANSI also lands on Utf8 here, only to give the encoder a value: TEncodedWriter does not use its
// encoder for ANSI text.
QStringConverter::Encoding UnicodeEncoding(TIniEncoding encoding)
{
    switch (encoding) {
    case TIniEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case TIniEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// Encodes the file's text into a small buffer handed on whenever it fills,
// so a file of megabytes is never held whole.
class TEncodedWriter {
public:
    // A slice is 16384 characters. Even at three bytes each, the most UTF-8 needs for one UTF-16
    // unit, that is about 49152 bytes, so one slice fits once the buffer is flushed.
    static constexpr qsizetype kCapacity = 64 * 1024;
    // Characters encoded at once: room for them in any encoding.
    static constexpr qsizetype kSlice = kCapacity / 4;

    // Keeps only a reference to the callback, which must outlive the writer. The mark goes into
    // the buffer first, so it leads the first piece handed on.
    TEncodedWriter(TIniEncoding encoding, const TIniFile::TWrite& write)
        : m_encoding(encoding)
        , m_encoder(UnicodeEncoding(encoding), QStringConverter::Flag::Stateless)
        , m_write(write)
        , m_buffer(kCapacity, Qt::Uninitialized)
    {
        const QByteArray mark = ByteOrderMark(encoding);
        std::memcpy(m_buffer.data(), mark.constData(), static_cast<size_t>(mark.size()));
        m_used = mark.size();
    }
    void Append(QStringView text)
    {
        while (!text.isEmpty()) {
            qsizetype take = std::min(text.size(), kSlice);
            // A pair of surrogates is one character: never cut between them.
            if (take < text.size() && text[take - 1].isHighSurrogate())
                --take;
            const QStringView slice = text.first(take);
            text = text.sliced(take);
            // Space is made before the encoding, since neither call below is told where the buffer
            // ends.
            Room(m_encoding == TIniEncoding::Ansi ? take : m_encoder.requiredSpace(take));
            char* out = m_buffer.data() + m_used;
            out = m_encoding == TIniEncoding::Ansi ? AnsiCodePage::Write(out, slice)
                                                    : m_encoder.appendToBuffer(out, slice);
            m_used = out - m_buffer.constData();
        }
    }
    // Bytes the file takes as they are: ASCII, which a UTF-16 file widens,
    // or 8-bit text going into an 8-bit file.
    void AppendBytes(QByteArrayView bytes)
    {
        const bool wide = m_encoding == TIniEncoding::Utf16LE || m_encoding == TIniEncoding::Utf16BE;
        while (!bytes.isEmpty()) {
            const qsizetype take = std::min(bytes.size(), kSlice);
            Room(wide ? take * 2 : take);
            char* out = m_buffer.data() + m_used;
            if (!wide) {
                std::memcpy(out, bytes.data(), static_cast<size_t>(take));
                out += take;
            } else {
                const bool little = m_encoding == TIniEncoding::Utf16LE;
                // An ASCII byte is half of a UTF-16 unit: "=" becomes 3D 00 in little endian and
                // 00 3D in big endian.
                for (const char c : bytes.first(take)) {
                    *out++ = little ? c : '\0';
                    *out++ = little ? '\0' : c;
                }
            }
            m_used = out - m_buffer.constData();
            bytes = bytes.sliced(take);
        }
    }
    bool Finish()
    {
        Flush();
        return m_ok;
    }

private:
    void Room(qsizetype bytes)
    {
        if (m_used + bytes > m_buffer.size())
            Flush();
    }
    // After one failed write nothing more is handed on, but the buffer is still emptied, so the
    // writer can run on and Finish reports the failure.
    void Flush()
    {
        if (m_used > 0)
            m_ok = m_ok && m_write(QByteArrayView(m_buffer.constData(), m_used));
        m_used = 0;
    }

    TIniEncoding m_encoding;
    QStringEncoder m_encoder;
    const TIniFile::TWrite& m_write;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
};

// A line (or part of one cut at an ASCII character) of an ANSI or UTF-8 file.
QString DecodeLine(QByteArrayView bytes, TIniEncoding encoding)
{
    if (encoding == TIniEncoding::Ansi)
        return AnsiCodePage::Decode(bytes);
    return QStringDecoder(QStringConverter::Utf8, kDecoderFlags).decode(bytes);
}

TIniEncoding EncodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return TIniEncoding::Utf8;
    if (bytes.startsWith(kUtf16LEBom))
        return TIniEncoding::Utf16LE;
    if (bytes.startsWith(kUtf16BEBom))
        return TIniEncoding::Utf16BE;
    return TIniEncoding::Ansi;
}

// The lines of 8-bit text, cut at CR, LF and CR LF as TextLines cuts them.
template <class TVisit>
void ForEachByteLine(QByteArrayView text, TVisit visit)
{
    // The text "a", CR, LF, LF, "b" gives the lines "a", empty and "b". A break at the very end
    // does not start another empty line.
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        visit(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        visit(text.sliced(start));
}

[[noreturn]] void Refuse(const QString& what, const QString& text)
{
    throw EIniFileError(QStringLiteral("An INI file cannot hold the %1 \"%2\".").arg(what, text));
}

// ParseLine trims names, so one written with outer spaces could not be found again; a break would
// split the line in two.
void CheckName(const QString& what, const QString& name)
{
    if (name.isEmpty() || name != name.trimmed() || HasLineBreak(name))
        Refuse(what, name);
}

// Refuses names that would be read back as something else: a key with "=" would be cut there, one
// starting with ";" would be a comment, and one starting with "[" could be taken for a section.
void CheckNames(const QString& section, const QString& key)
{
    CheckName(QStringLiteral("section name"), section);
    if (section.contains(u']') || section.startsWith(u'['))
        Refuse(QStringLiteral("section name"), section);
    CheckName(QStringLiteral("key name"), key);
    if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        Refuse(QStringLiteral("key name"), key);
}

} // namespace

// A missing file gives an empty TIniFile, while one that exists but cannot be read throws, so a
// caller does not take an unreadable file for an empty one.
TIniFile TIniFile::Load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EIniFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EIniFileError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    return FromBytes(bytes);
}

TIniFile TIniFile::FromBytes(QByteArrayView bytes)
{
    TIniFile ini;
    ini.m_encoding = EncodingOf(bytes);
    if (ini.m_encoding == TIniEncoding::Ansi || ini.m_encoding == TIniEncoding::Utf8) {
        // CR and LF are single bytes in both, so lines are cut before they
        // are decoded: values may be megabytes long, and each is decoded once
        // into the string it keeps.
        const QByteArrayView text = ini.m_encoding == TIniEncoding::Utf8 ? bytes.sliced(3) : bytes;
        ForEachByteLine(text, [&](QByteArrayView line) {
            ini.m_lines.push_back(ParseLine(DecodeLine(line, ini.m_encoding)));
        });
        return ini;
    }
    // In UTF-16 the byte 0D or 0A can be half of another character, as in U+0D05, so the text is
    // decoded before it is cut.
    TextLines::ForEachLine(DecodeWhole(bytes, ini.m_encoding),
                           [&ini](QStringView line) { ini.m_lines.push_back(ParseLine(line.toString())); });
    return ini;
}

// Splits "Key = 5" into text "Key ", name "Key" and value " 5", so that text, "=" and value joined
// give the line back. The section test comes first, which makes "[a=b]" a section and not a key.
// Space after "=" stays part of the value.
TIniFile::TLine TIniFile::ParseLine(QString line)
{
    TLine parsed;
    const QStringView trimmed = QStringView(line).trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
        parsed.kind = TLineKind::Section;
        parsed.name = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
        parsed.text = std::move(line);
        return parsed;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (trimmed.startsWith(u';') || equals < 0 || QStringView(line).first(equals).trimmed().isEmpty()) {
        parsed.text = std::move(line); // comment, blank or malformed: kept as it is
        return parsed;
    }
    parsed.kind = TLineKind::Key;
    parsed.text = line.first(equals);
    parsed.name = parsed.text.trimmed();
    parsed.value = std::move(line.remove(0, equals + 1));
    return parsed;
}

QByteArray TIniFile::ToBytes() const
{
    for (const TLine& line : m_lines) {
        if (line.unread)
            throw EIniFileError(QStringLiteral("The value of \"%1\" was not read.").arg(line.name));
    }
    QByteArray bytes;
    WriteTo([&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

// Goes through the lines twice. The first pass writes nothing and settles the encoding: one
// character the ANSI code page lacks turns the whole file into UTF-8 with a mark, as lines of two
// encodings cannot share a file. The second pass encodes. Each line ends with CR LF, whatever its
// break was when read.
bool TIniFile::WriteTo(const TWrite& write) const
{
    bool ansi = m_encoding == TIniEncoding::Ansi;
    for (const TLine& line : m_lines) {
        if (line.unread)
            return false;
        // Produced values are ASCII, which every encoding holds.
        ansi = ansi && AnsiCodePage::CanEncode(line.text)
               && (line.ascii || (line.isRaw && line.rawEncoding == TIniEncoding::Ansi)
                   || AnsiCodePage::CanEncode(line.isRaw ? DecodeLine(line.raw, line.rawEncoding) : line.value));
    }
    const TIniEncoding encoding = m_encoding == TIniEncoding::Ansi && !ansi ? TIniEncoding::Utf8 : m_encoding;
    TEncodedWriter writer(encoding, write);
    for (const TLine& line : m_lines) {
        writer.Append(line.text);
        if (line.kind == TLineKind::Key) {
            writer.AppendBytes("=");
            // Raw ANSI bytes are copied only if the file stays ANSI; after a change to UTF-8 they
            // are decoded and encoded anew.
            if (line.ascii)
                line.ascii([&writer](QByteArrayView piece) { writer.AppendBytes(piece); });
            else if (line.isRaw && line.rawEncoding == TIniEncoding::Ansi && encoding == TIniEncoding::Ansi)
                writer.AppendBytes(line.raw);
            else if (line.isRaw)
                writer.Append(DecodeLine(line.raw, line.rawEncoding));
            else
                writer.Append(line.value);
        }
        writer.AppendBytes("\r\n");
    }
    return writer.Finish();
}

void TIniFile::Save(const QString& path) const
{
    QString reason;
    if (!Platform::WriteFileAtomically(path, [this](const TWrite& write) { return WriteTo(write); }, true, &reason))
        throw EIniFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason));
}

QStringList TIniFile::Sections() const
{
    QStringList sections;
    for (const TLine& line : m_lines) {
        if (line.kind == TLineKind::Section && !sections.contains(line.name, Qt::CaseInsensitive))
            sections.append(line.name);
    }
    return sections;
}

// Gathers the keys of all sections of that name in file order, keeping the first spelling of a
// repeated key.
QStringList TIniFile::Keys(const QString& section) const
{
    QStringList keys;
    bool inSection = false;
    for (const TLine& line : m_lines) {
        if (line.kind == TLineKind::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == TLineKind::Key && !keys.contains(line.name, Qt::CaseInsensitive))
            keys.append(line.name);
    }
    return keys;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return Sections().contains(section, Qt::CaseInsensitive);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) >= 0;
}

// The first match wins, also across several sections of the same name. The index holds only until
// a line is inserted.
qsizetype TIniFile::FindKey(const QString& section, const QString& key) const
{
    bool inSection = false;
    const QString wanted = key.trimmed();
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const TLine& line = m_lines[static_cast<size_t>(i)];
        if (line.kind == TLineKind::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == TLineKind::Key && SameName(line.name, wanted))
            return i;
    }
    return -1;
}

// The forms are tried in a fixed order, so a method that stores a new form has to clear the
// others. A skipped value throws and does not look like a missing key.
std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    const qsizetype index = FindKey(section, key);
    if (index < 0)
        return std::nullopt;
    const TLine& line = m_lines[static_cast<size_t>(index)];
    if (line.unread)
        throw EIniFileError(QStringLiteral("The value of \"%1\" was not read.").arg(line.name));
    if (line.ascii) {
        QString value;
        line.ascii([&value](QByteArrayView piece) { value.append(QLatin1StringView(piece)); });
        return value;
    }
    if (line.isRaw)
        return DecodeLine(line.raw, line.rawEncoding);
    return line.value;
}

// Gives a value only if TPieceReader kept it as bytes; values from FromBytes or WriteString are
// held as text and give nothing. The view points into bytes this TIniFile holds and is no copy.
std::optional<QByteArrayView> TIniFile::RawValue(const QString& section, const QString& key) const
{
    const qsizetype index = FindKey(section, key);
    if (index < 0)
        return std::nullopt;
    const TLine& line = m_lines[static_cast<size_t>(index)];
    if (!line.isRaw || line.rawEncoding != m_encoding)
        return std::nullopt;
    return line.raw;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

// Accepts one sign, then decimal or 0x digits. Hex is read as a 32-bit pattern: "0xFFFFFFFF" is
// -1, so "-0xFFFFFFFF" is 1, and "-0x80000000" is refused because 2147483648 does not fit.
std::optional<int> TIniFile::ParseInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // The number parser would take a sign of its own, so "--5" is stopped here.
    if (text.isEmpty() || text.front() == u'-' || text.front() == u'+')
        return std::nullopt;
    bool ok = false;
    qint64 magnitude = 0;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(2);
        // Up to eight hex digits; the 32 bits are taken as they stand.
        if (digits.isEmpty() || digits.size() > 8 || digits.front() == u'+' || digits.front() == u'-')
            return std::nullopt;
        const quint32 bits = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        magnitude = static_cast<qint32>(bits);
    } else {
        magnitude = text.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

// Any number but 0 is true. A word such as "true" is not a number and gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Everything is checked before KeyLine may add a line, so a refused write changes nothing. An
// existing key keeps its spelling and place.
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckNames(section, key);
    if (HasLineBreak(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" holds a line break, which an INI file cannot hold.")
                                .arg(key));
    TLine& line = KeyLine(section, key);
    line.value = value;
    // Value looks at these forms before the text, so a leftover one would hide the new value.
    line.ascii = nullptr;
    line.unread = false;
    line.isRaw = false;
    line.raw = {};
}

// Stores the producer and calls it at each later write or read, so what it refers to has to live
// that long. It must hand over ASCII only, since the bytes go into the file unconverted or just
// widened.
void TIniFile::WriteAscii(const QString& section, const QString& key, TAsciiValue value)
{
    CheckNames(section, key);
    TLine& line = KeyLine(section, key);
    line.value.clear();
    line.ascii = std::move(value);
    line.unread = false;
    line.isRaw = false;
    line.raw = {};
}

// Finds the key's line or makes one. The reference holds only until the next insertion. With [A],
// x=1, an empty line and [B], a new key of A goes to index 2, before the empty line, so the gap
// ahead of [B] stays.
TIniFile::TLine& TIniFile::KeyLine(const QString& section, const QString& key)
{
    if (const qsizetype index = FindKey(section, key); index >= 0)
        return m_lines[static_cast<size_t>(index)];
    TLine line;
    line.kind = TLineKind::Key;
    line.text = key;
    line.name = key;
    // A new key goes after the last key of the first section of that name.
    qsizetype insertAt = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const TLine& present = m_lines[static_cast<size_t>(i)];
        if (present.kind == TLineKind::Section) {
            if (insertAt >= 0)
                break;
            inSection = SameName(present.name, section);
            if (inSection)
                insertAt = i + 1;
        } else if (inSection && present.kind == TLineKind::Key) {
            insertAt = i + 1;
        }
    }
    if (insertAt >= 0)
        return *m_lines.insert(m_lines.begin() + insertAt, std::move(line));
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(TLine{}); // a blank line between sections
    TLine header;
    header.kind = TLineKind::Section;
    header.text = u'[' + section + u']';
    header.name = section;
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(line));
    return m_lines.back();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TIniFile::TPieceReader::TPieceReader(const QString& section, const QStringList& skipped)
    : m_section(section)
    , m_pending(skipped)
{
}

// The encoding is settled by the first piece alone, so that piece must hold the whole mark, up to
// three bytes. A UTF-16 mark stays in place because Finish passes those bytes to FromBytes, which
// cuts it.
void TIniFile::TPieceReader::Start(QByteArrayView& piece)
{
    m_started = true;
    m_file.m_encoding = EncodingOf(piece);
    if (m_file.m_encoding == TIniEncoding::Utf8)
        piece = piece.sliced(3);
}

// Pieces may end inside a line, which then stays open in m_line until its break or Finish. For
// "a=1" CR followed by LF "b=2", the CR ends the first line and sets m_afterCr, so the next piece
// skips its LF instead of adding an empty line.
void TIniFile::TPieceReader::Feed(QByteArrayView piece)
{
    if (!m_started)
        Start(piece);
    if (m_file.m_encoding == TIniEncoding::Utf16LE || m_file.m_encoding == TIniEncoding::Utf16BE) {
        m_whole.append(piece);
        return;
    }
    // Lines are cut at CR, LF and CR LF as FromBytes cuts them; a CR LF may
    // fall between two pieces.
    const char* const bytes = piece.data();
    const qsizetype size = piece.size();
    qsizetype start = 0;
    if (m_afterCr && size > 0) {
        m_afterCr = false;
        if (bytes[0] == '\n')
            start = 1;
    }
    // The next CR and LF, each searched for once per stretch it covers.
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    const auto next = [&](qsizetype& cached, char c) {
        // A position not yet passed is still the nearest one, and size stands for none left. In a
        // file with LF alone, CR is thus searched for once per piece and not once per line.
        if (cached < start) {
            const void* found = std::memchr(bytes + start, c, static_cast<size_t>(size - start));
            cached = found ? static_cast<const char*>(found) - bytes : size;
        }
        return cached;
    };
    while (start < size) {
        const qsizetype end = std::min(next(nextCr, '\r'), next(nextLf, '\n'));
        if (end > start) {
            m_inLine = true;
            if (!m_skipping)
                AddToLine(piece.sliced(start, end - start));
        }
        if (end == size)
            break;
        EndLine();
        start = end + 1;
        if (bytes[end] == '\r') {
            if (start == size)
                m_afterCr = true;
            else if (bytes[start] == '\n')
                ++start;
        }
    }
}

// Collects bytes until the first "=" and then decides once what the line is. After "Na", the piece
// "me=va" puts m_equals at 2 + 2 = 4; the head "Name=" is parsed to a key, and "va" follows only
// if the value is not skipped.
void TIniFile::TPieceReader::AddToLine(QByteArrayView bytes)
{
    if (m_equals >= 0) {
        m_line.append(bytes);
        return;
    }
    const qsizetype equals = bytes.indexOf('=');
    if (equals < 0) {
        m_line.append(bytes);
        return;
    }
    m_equals = m_line.size() + equals;
    m_line.append(bytes.first(equals + 1));
    QString head = DecodeLine(m_line, m_file.m_encoding);
    // A line starting with "[" may still be a section: it is read whole.
    if (!QStringView(head).trimmed().startsWith(u'[')) {
        TLine line = ParseLine(std::move(head));
        if (line.kind == TLineKind::Key)
            m_key = std::move(line);
    }
    m_skipping = m_key && SkipsValue();
    if (!m_skipping)
        m_line.append(bytes.sliced(equals + 1));
}

// Has a side effect: a hit is taken off the list, so this may be asked only once for a line.
// AddToLine does so when it finds the "=".
bool TIniFile::TPieceReader::SkipsValue()
{
    if (!m_inSection || m_pending.isEmpty())
        return false;
    const auto pending = std::find_if(m_pending.begin(), m_pending.end(),
                                      [this](const QString& key) { return SameName(key, m_key->name); });
    if (pending == m_pending.end())
        return false;
    // Only the first line of a key counts; later ones stay as they are.
    m_pending.erase(pending);
    return true;
}

void TIniFile::TPieceReader::EndLine()
{
    if (m_key) {
        // The value stays in the file's bytes until it is asked for.
        TLine line = std::move(*m_key);
        line.unread = m_skipping;
        if (!m_skipping) {
            // Viewed once all is read: until then the bytes may still move.
            const QByteArrayView value = QByteArrayView(m_line).sliced(m_equals + 1);
            m_raws.push_back(TRaw{m_file.m_lines.size(), m_rawBytes.size(), value.size()});
            m_rawBytes.append(value);
            line.isRaw = true;
            line.rawEncoding = m_file.m_encoding;
        }
        m_file.m_lines.push_back(std::move(line));
    } else {
        // Comments, sections and lines without "=" were not settled early and are parsed whole
        // here; a section header switches m_inSection for the keys that follow.
        TLine line = ParseLine(DecodeLine(m_line, m_file.m_encoding));
        if (line.kind == TLineKind::Section)
            m_inSection = SameName(line.name, m_section);
        m_file.m_lines.push_back(std::move(line));
    }
    m_key.reset();
    m_line.resize(0); // keeps its room for the next line
    m_equals = -1;
    m_inLine = false;
    m_skipping = false;
}

// Only a hint, useful before feeding: with the file's size given, the buffer need not grow, since
// the values are just part of the file.
void TIniFile::TPieceReader::Expect(qsizetype bytes)
{
    // A rewrite keeps only the values it does not replace: few bytes.
    if (!m_pending.isEmpty())
        return;
    // Values of megabytes go into one buffer, written once.
    m_rawBytes.reserve(bytes);
    Platform::PreferHugePages(m_rawBytes.data(), static_cast<size_t>(m_rawBytes.capacity()));
}

// Closes a last line that has no break. The bytes move into the result first and the views are
// made on them there, so they point at what the TIniFile keeps. The reader is spent afterwards.
TIniFile TIniFile::TPieceReader::Finish()
{
    if (!m_whole.isEmpty())
        return FromBytes(m_whole);
    if (m_inLine)
        EndLine();
    m_file.m_rawBytes = std::move(m_rawBytes);
    for (const TRaw& raw : m_raws)
        m_file.m_lines[raw.line].raw = QByteArrayView(m_file.m_rawBytes).sliced(raw.offset, raw.size);
    return std::move(m_file);
}

} // namespace Tamb
