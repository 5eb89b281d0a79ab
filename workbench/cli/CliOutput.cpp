#include "cli/CliOutput.h"

#include "platform/StandardStreams.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTimeZone>

#include <cstdio>

namespace Larkspan::Cli {
namespace {

QString DirectionText(TRequestMode mode)
{
    switch (mode) {
    case TRequestMode::Recieve:
        return QStringLiteral("received");
    case TRequestMode::Send:
        return QStringLiteral("sent");
    case TRequestMode::MapperIn:
        return QStringLiteral("mapper-in");
    case TRequestMode::MapperOut:
        return QStringLiteral("mapper-out");
    }
    return {};
}

bool IsPlainText(const QByteArray& bytes, QString& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return false;
    }
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') {
            return false;
        }
        if (c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}


} // namespace

TOutput::TOutput(bool json)
    : m_json(json)
{
}

QString TOutput::TimeText(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

void TOutput::PutBytes(QJsonObject& object, const QByteArray& bytes)
{
    object.insert(QStringLiteral("size"), bytes.size());
    QString text;
    if (IsPlainText(bytes, text)) {
        object.insert(QStringLiteral("text"), text);
    } else {
        object.insert(QStringLiteral("hex"), QString::fromLatin1(bytes.toHex()));
    }
}

void TOutput::Event(const QString& kind, QJsonObject fields, const QString& text)
{
    if (m_json) {
        fields.insert(QStringLiteral("kind"), kind);
        if (!fields.contains(QStringLiteral("time"))) {
            fields.insert(QStringLiteral("time"), TimeText(QDateTime::currentMSecsSinceEpoch()));
        }
        Line(QJsonDocument(fields).toJson(QJsonDocument::Compact), false);
    } else {
        Line(text.toUtf8(), false);
    }
}

void TOutput::Console(const QString& title, const QString& text, const QString& tool)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_json) {
        QJsonObject fields{{QStringLiteral("time"), TimeText(now)}, {QStringLiteral("text"), text}};
        if (!title.isEmpty()) {
            fields.insert(QStringLiteral("title"), title);
        }
        if (!tool.isEmpty()) {
            fields.insert(QStringLiteral("tool"), tool);
        }
        Event(QStringLiteral("console"), fields, {});
        return;
    }
    QString line = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss.zzz")) + u' ';
    if (!tool.isEmpty()) {
        line += tool + QStringLiteral(": ");
    }
    if (!title.isEmpty()) {
        line += title + u' ';
    }
    Line((line + text).toUtf8(), m_consoleToStderr);
}

void TOutput::Raw(const QString& text, const QString& tool)
{
    if (m_json) {
        QJsonObject fields{{QStringLiteral("raw"), true}, {QStringLiteral("text"), text}};
        if (!tool.isEmpty()) {
            fields.insert(QStringLiteral("tool"), tool);
        }
        Event(QStringLiteral("console"), fields, {});
        return;
    }
    Line((tool.isEmpty() ? text : tool + QStringLiteral(": ") + text).toUtf8(), m_consoleToStderr);
}

void TOutput::Packet(const TServerRequest& packet, TReceived received)
{
    if (!m_json) {
        if (received != TReceived::Skip && packet.Mode == TRequestMode::Recieve) {
            Data(received == TReceived::Line ? packet.Data + '\n' : packet.Data);
        }
        return;
    }
    QJsonObject fields{{QStringLiteral("time"), TimeText(packet.Time)},
                       {QStringLiteral("direction"), DirectionText(packet.Mode)}};
    if (!packet.Host.isEmpty()) {
        fields.insert(QStringLiteral("peer"), packet.Host);
        fields.insert(QStringLiteral("port"), packet.Port);
    }
    PutBytes(fields, packet.Data);
    Event(QStringLiteral("packet"), fields, {});
}

void TOutput::Data(const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    Platform::WriteStandard(Platform::TStandardStream::Output, bytes.constData(), bytes.size());
}

void TOutput::Error(const QString& text)
{
    Line(QStringLiteral("larkspan: ").toUtf8() + text.toUtf8(), true);
}

void TOutput::Warning(const QString& text)
{
    Line(QStringLiteral("larkspan: warning: ").toUtf8() + text.toUtf8(), true);
}

void TOutput::Line(const QByteArray& line, bool toStderr)
{
    QByteArray whole = line;
    whole.append('\n');
    std::lock_guard lock(m_mutex);
    Platform::WriteStandard(toStderr ? Platform::TStandardStream::Error : Platform::TStandardStream::Output,
                            whole.constData(), whole.size());
}

} // namespace Larkspan::Cli
