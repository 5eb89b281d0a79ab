#include "Tamb/IniFiles/IniFile.h"

#include "Tamb/Text/AnsiCodePage.h"
#include "Tamb/Text/TextLines.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

// Appends encoded text straight into the file's bytes.
class TEncodedBytes {
public:
    TEncodedBytes(TIniEncoding encoding, qsizetype characters)
        : m_encoding(encoding)
        , m_encoder(UnicodeEncoding(encoding), QStringConverter::Flag::Stateless)
    {
        m_bytes = ByteOrderMark(encoding);
        m_bytes.reserve(m_bytes.size() + (encoding == TIniEncoding::Ansi ? characters : characters * 2));
    }
    void Append(QStringView text)
    {
        if (m_encoding == TIniEncoding::Ansi) {
            AnsiCodePage::Append(m_bytes, text);
            return;
        }
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + m_encoder.requiredSpace(text.size()));
        char* end = m_encoder.appendToBuffer(m_bytes.data() + start, text);
        m_bytes.truncate(end - m_bytes.constData());
    }
    QByteArray Take() { return std::move(m_bytes); }

private:
    TIniEncoding m_encoding;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
};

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

void CheckName(const QString& what, const QString& name)
{
    if (name.isEmpty() || name != name.trimmed() || HasLineBreak(name))
        Refuse(what, name);
}

} // namespace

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
        QStringDecoder utf8(QStringConverter::Utf8, kDecoderFlags);
        ForEachByteLine(text, [&](QByteArrayView line) {
            ini.m_lines.push_back(
                ParseLine(ini.m_encoding == TIniEncoding::Ansi ? AnsiCodePage::Decode(line) : QString(utf8.decode(line))));
        });
        return ini;
    }
    TextLines::ForEachLine(DecodeWhole(bytes, ini.m_encoding),
                           [&ini](QStringView line) { ini.m_lines.push_back(ParseLine(line.toString())); });
    return ini;
}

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
    qsizetype size = 0;
    bool ansi = m_encoding == TIniEncoding::Ansi;
    for (const TLine& line : m_lines) {
        size += line.text.size() + line.value.size() + 3;
        ansi = ansi && AnsiCodePage::CanEncode(line.text) && AnsiCodePage::CanEncode(line.value);
    }
    // Written piece by piece: the file's text is never put together first.
    TEncodedBytes bytes(m_encoding == TIniEncoding::Ansi && !ansi ? TIniEncoding::Utf8 : m_encoding, size);
    for (const TLine& line : m_lines) {
        bytes.Append(line.text);
        if (line.kind == TLineKind::Key) {
            bytes.Append(u"=");
            bytes.Append(line.value);
        }
        bytes.Append(u"\r\n");
    }
    return bytes.Take();
}

void TIniFile::Save(const QString& path) const
{
    QString reason;
    if (!Platform::WriteFileAtomically(path, ToBytes(), true, &reason))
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

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    const qsizetype index = FindKey(section, key);
    if (index < 0)
        return std::nullopt;
    return m_lines[static_cast<size_t>(index)].value;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

std::optional<int> TIniFile::ParseInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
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

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckName(QStringLiteral("section name"), section);
    if (section.contains(u']') || section.startsWith(u'['))
        Refuse(QStringLiteral("section name"), section);
    CheckName(QStringLiteral("key name"), key);
    if (key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
        Refuse(QStringLiteral("key name"), key);
    if (HasLineBreak(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" holds a line break, which an INI file cannot hold.")
                                .arg(key));

    if (const qsizetype index = FindKey(section, key); index >= 0) {
        m_lines[static_cast<size_t>(index)].value = value;
        return;
    }
    TLine line;
    line.kind = TLineKind::Key;
    line.text = key;
    line.name = key;
    line.value = value;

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
    if (insertAt >= 0) {
        m_lines.insert(m_lines.begin() + insertAt, std::move(line));
        return;
    }
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(TLine{}); // a blank line between sections
    TLine header;
    header.kind = TLineKind::Section;
    header.text = u'[' + section + u']';
    header.name = section;
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(line));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Tamb
