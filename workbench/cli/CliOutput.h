#pragma once

#include "sockets/ServerRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <mutex>

namespace Larkspan::Cli {

// Where a subcommand's output goes: text lines, or with --json one JSON
// object a line ("kind", "time" and the event's fields). Each call writes
// whole lines and flushes, from any thread, so lines never mix and a script
// reading the pipe sees each line at once.
class TOutput final {
public:
    explicit TOutput(bool json);
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    bool Json() const { return m_json; }
    // Text console lines go to standard error instead of standard output
    // (clients, whose standard output carries the data received).
    void SetConsoleToStderr(bool on) { m_consoleToStderr = on; }

    // A tool's console line (an empty title gives none) and a raw console
    // entry; `tool` names the tool when several run at once.
    void Console(const QString& title, const QString& text, const QString& tool = {});
    void Raw(const QString& text, const QString& tool = {});
    // What text mode makes of a received packet: nothing, its bytes as they
    // are, or its bytes and a line break (one message a line).
    enum class TReceived { Skip, Bytes, Line };
    // A packet of a tool's packet list: with --json an event.
    void Packet(const TServerRequest& packet, TReceived received);
    // An event: `fields` gets "kind" and "time"; `text` is its text line.
    void Event(const QString& kind, QJsonObject fields, const QString& text);
    // Bytes as they are, on standard output.
    void Data(const QByteArray& bytes);

    // Standard error, always text: a failure and a warning.
    void Error(const QString& text);
    void Warning(const QString& text);

    // The bytes as "text" (UTF-8 without control characters but tab, CR and
    // LF) or "hex", with "size".
    static void PutBytes(QJsonObject& object, const QByteArray& bytes);
    static QString TimeText(qint64 msecsSinceEpoch);

private:
    void Line(const QByteArray& line, bool toStderr);

    const bool m_json;
    bool m_consoleToStderr = false;
    std::mutex m_mutex;
};

} // namespace Larkspan::Cli
