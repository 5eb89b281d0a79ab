#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Tamb {

// A file that cannot be read or written, or a name or value that an INI file
// cannot hold. The message is the text shown to the user or logged.
class EIniFileError : public std::runtime_error {
public:
    explicit EIniFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// How the file's text is stored: the 8-bit code page (Windows-1252), or a
// Unicode form announced by a byte-order mark.
enum class TIniEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// An INI file held in memory: section lines ("[name]") and key lines
// ("key=value"). Section and key names are compared without regard to case.
// Rewriting keeps every line it does not change (unknown sections and keys,
// comments, malformed lines), writes changed keys where they stand and adds
// new ones at the end of their section, so a file survives being loaded and
// saved by a program that knows only some of its keys.
//
// A value is everything after the first equals sign, spaces at either end
// included, so every text written reads back as it was. Key names are read
// without the spaces around them.
class TIniFile {
public:
    // Takes each piece of the file's bytes; false once writing failed.
    using TWrite = std::function<bool(QByteArrayView piece)>;
    // A value handed over piece by piece when the file is written, so a value
    // of megabytes goes straight into the file rather than being held whole.
    // Its pieces are ASCII without line breaks.
    using TAsciiValue = std::function<void(const std::function<void(QByteArrayView piece)>& put)>;

    class TPieceReader;

    TIniFile() = default;

    // Reads `path`; a missing file reads as an empty one. Raises when the file
    // exists but cannot be read.
    static TIniFile Load(const QString& path);
    // A byte-order mark picks the encoding; without one the bytes are read in
    // the 8-bit code page.
    static TIniFile FromBytes(QByteArrayView bytes);

    // The file's bytes: in the encoding it was read in, with its byte-order
    // mark. A file in the 8-bit code page that has gained a character outside
    // it is written as UTF-8 with a byte-order mark instead, as the code page
    // would lose that character.
    QByteArray ToBytes() const;
    // The same bytes handed to `write` in pieces of a small buffer, so the
    // whole file is never in memory. False when `write` failed or a value
    // left unread by a TPieceReader was not written.
    bool WriteTo(const TWrite& write) const;
    // Replaces `path` as one step (see Platform::WriteFileAtomically). Raises
    // when it cannot be written; the previous file is then untouched.
    void Save(const QString& path) const;

    TIniEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TIniEncoding encoding) { m_encoding = encoding; }

    // Section names in the order they first appear, each once.
    QStringList Sections() const;
    // Key names of a section in file order, each once.
    QStringList Keys(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // The value, or nothing when the key is missing. With a key given more
    // than once the first one counts.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // The value's bytes as the file holds them, in Encoding() (ANSI or
    // UTF-8), when it is held undecoded as a TPieceReader keeps values; else
    // nothing. A long value is taken this way without decoding it first. The
    // bytes live as long as this file (or a copy of it) is left unchanged.
    std::optional<QByteArrayView> RawValue(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal number, or hexadecimal after "0x"; a missing key, or a value
    // that is not a number in the 32-bit range, gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer; non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Raises when the name or value cannot be stored in an INI line (a line
    // break, an equals sign or bracket in a name, spaces around a name).
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Raises like WriteString for a name; the value is produced when written.
    void WriteAscii(const QString& section, const QString& key, TAsciiValue value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

    // The number in `text` as ReadInteger takes it, or nothing.
    static std::optional<int> ParseInteger(QStringView text);

private:
    enum class TLineKind { Other, Section, Key };
    struct TLine {
        TLineKind kind = TLineKind::Other;
        QString text;  // the whole line for Other and Section; the part before "=" for Key
        QString name;  // section or key name, without surrounding spaces
        QString value; // Key only
        TAsciiValue ascii; // Key only: the value, when it is produced on writing
        bool unread = false; // Key only: left out by a TPieceReader, to be written
        // Key only: the value as read by a TPieceReader, still in the file's
        // encoding, within m_rawBytes; `value` is empty then.
        bool isRaw = false;
        QByteArrayView raw;
        TIniEncoding rawEncoding = TIniEncoding::Ansi;
    };

    // Takes the line's own storage for the value, so a long value is not copied.
    static TLine ParseLine(QString line);
    // Index of the key line, or -1.
    qsizetype FindKey(const QString& section, const QString& key) const;
    // The key's line, added where a new key goes when it is missing.
    TLine& KeyLine(const QString& section, const QString& key);

    std::vector<TLine> m_lines;
    TIniEncoding m_encoding = TIniEncoding::Ansi;
    // The values a TPieceReader kept undecoded, one after the other; shared
    // by copies and never changed, so the lines' views stay valid.
    QByteArray m_rawBytes;
};

// Reads an INI file from its bytes handed over piece by piece, so a large
// file is never held whole (ANSI and UTF-8; UTF-16 is gathered and read as
// FromBytes reads it). For a rewrite of `skipped` keys of `section`, the
// values those keys have now (the first line of each) are not kept, as they
// are about to be replaced; each of them must be written before the file is,
// and reading one raises.
class TIniFile::TPieceReader {
public:
    TPieceReader() = default;
    TPieceReader(const QString& section, const QStringList& skipped);

    // How many bytes are coming, as far as known: room for the values is made
    // at once.
    void Expect(qsizetype bytes);
    // The first piece holds the file's first three bytes, or all of it.
    void Feed(QByteArrayView piece);
    TIniFile Finish();

private:
    void Start(QByteArrayView& piece);
    void AddToLine(QByteArrayView bytes);
    // Whether the value of m_key, whose bytes up to the first equals sign are
    // in m_line, is skipped.
    bool SkipsValue();
    void EndLine();

    TIniFile m_file;
    QString m_section;
    QStringList m_pending; // keys whose value is still to be skipped
    bool m_started = false;
    QByteArray m_whole;    // a UTF-16 file
    QByteArray m_line;     // the bytes of the line read so far
    QByteArray m_rawBytes; // the values kept undecoded
    struct TRaw {
        size_t line;
        qsizetype offset;
        qsizetype size;
    };
    std::vector<TRaw> m_raws;
    qsizetype m_equals = -1; // where its first equals sign is
    std::optional<TLine> m_key; // the line read so far as a key line, without its value
    bool m_inLine = false; // bytes since the last line break
    bool m_skipping = false;
    bool m_afterCr = false;
    bool m_inSection = false;
};

} // namespace Tamb
