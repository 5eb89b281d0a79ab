#include "Tamb/Languages/LocbinPage.h"

#include <QtEndian>

namespace Tamb {

namespace {

// Reads sequentially from a byte view; every read checks the bytes left first.
class LocbinCursor {
public:
    explicit LocbinCursor(QByteArrayView data) : m_data(data) {}

    bool AtEnd() const { return m_pos == m_data.size(); }

    bool ReadLength(quint32& length)
    {
        if (m_data.size() - m_pos < 4)
            return false;
        length = qFromLittleEndian<quint32>(m_data.data() + m_pos);
        m_pos += 4;
        return true;
    }

    bool ReadUtf16(quint32 units, QString& text)
    {
        const qint64 bytes = qint64(units) * 2;
        if (m_data.size() - m_pos < bytes)
            return false;
        text.resize(qsizetype(units));
        const char* src = m_data.data() + m_pos;
        for (quint32 i = 0; i < units; ++i)
            text[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(src + 2 * qsizetype(i)));
        m_pos += qsizetype(bytes);
        return true;
    }

    bool ReadText(QString& text)
    {
        quint32 units = 0;
        return ReadLength(units) && ReadUtf16(units, text);
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

void AppendText(QByteArray& out, const QString& text)
{
    char length[4];
    qToLittleEndian<quint32>(quint32(text.size()), length);
    out.append(length, 4);
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
}

} // namespace

TLocbinReadResult ReadLocbinPage(QByteArrayView data)
{
    TLocbinReadResult result;
    LocbinCursor cursor(data);
    while (!cursor.AtEnd()) {
        TListID<QString> entry;
        if (!cursor.ReadText(entry.ID) || !cursor.ReadText(entry.Value)) {
            result.Complete = false;
            break;
        }
        result.Entries.append(std::move(entry));
    }
    return result;
}

QByteArray WriteLocbinPage(const TLanguagePage& entries)
{
    QByteArray out;
    for (const auto& entry : entries) {
        AppendText(out, entry.ID);
        AppendText(out, entry.Value);
    }
    return out;
}

} // namespace Tamb
