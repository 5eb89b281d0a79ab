#include "sockets/RequestList.h"

#include "shell/DateTimeText.h"

#include <QDateTime>

#include <utility>

namespace Larkspan {

TRequestList::TRequestList(TRowKind kind, std::shared_ptr<TPayloadPool> pool, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
    , m_pool(pool != nullptr ? std::move(pool) : std::make_shared<TPayloadPool>())
    , m_owner(m_pool->NewOwner())
    , m_store(*m_pool)
    , m_pacer(RowsPerStep, [this](const TPending* begin, const TPending* end) { Insert(begin, end); })
    , m_batch([this](std::vector<TPending>&& records) { m_pacer.Take(std::move(records)); })
{
}

TRequestList::~TRequestList()
{
    m_pool->Release(m_owner);
}

int TRequestList::Recieve(const QByteArray& data)
{
    return Append({data, TRequestMode::Recieve, {}, 0, 0});
}

int TRequestList::Sent(const QByteArray& data)
{
    return Append({data, TRequestMode::Send, {}, 0, 0});
}

int TRequestList::Recieve(const QByteArray& data, const QString& host, quint16 port)
{
    return Append({data, TRequestMode::Recieve, host, port, 0});
}

int TRequestList::Sent(const QByteArray& data, const QString& host, quint16 port)
{
    return Append({data, TRequestMode::Send, host, port, 0});
}

int TRequestList::MapperRecieve(const QByteArray& data, const QString& host, quint16 port)
{
    return Append({data, TRequestMode::MapperIn, host, port, 0});
}

int TRequestList::MapperSent(const QByteArray& data, const QString& host, quint16 port)
{
    return Append({data, TRequestMode::MapperOut, host, port, 0});
}

int TRequestList::Append(TServerRequest request)
{
    if (request.Time == 0) {
        request.Time = QDateTime::currentMSecsSinceEpoch();
    }
    TPending pending;
    // Under the lock, so a Clear never releases bytes a record on its way
    // still points at.
    std::lock_guard lock(m_appendMutex);
    pending.Payload = m_pool->Put(m_owner, request.Data);
    request.Data = QByteArray();
    pending.Request = std::move(request);
    const int index = m_appended++;
    m_batch.Append(std::move(pending));
    return index;
}

void TRequestList::Insert(const TPending* begin, const TPending* end)
{
    const int added = static_cast<int>(end - begin);
    // Newest first: a batch goes in above the rows there are.
    beginInsertRows({}, 0, added - 1);
    for (const TPending* record = begin; record != end; ++record) {
        m_store.Append(record->Request, record->Payload);
    }
    m_count.store(static_cast<int>(m_store.Count()), std::memory_order_release);
    endInsertRows();
}

void TRequestList::Flush()
{
    m_batch.Flush();
    m_pacer.ShowAll();
}

void TRequestList::Clear()
{
    // Records on their way belong to what is cleared; appends from here on
    // count from zero again.
    std::lock_guard lock(m_appendMutex);
    m_batch.Flush();
    m_pacer.Discard();
    beginResetModel();
    m_appended = 0;
    m_store.Clear();
    m_pool->Release(m_owner);
    m_count.store(0, std::memory_order_release);
    endResetModel();
}

TServerRequest TRequestList::GetRequest(int index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_store.At(static_cast<std::size_t>(index));
}

void TRequestList::UpdateList()
{
    if (Count() > 0) {
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
    }
}

quint32 TRequestList::ModeColour(TRequestMode mode)
{
    switch (mode) {
    case TRequestMode::Recieve:
        return 0xFFFF8C00;
    case TRequestMode::Send:
        return 0xFF32CD32;
    case TRequestMode::MapperIn:
        return 0xFF0000FF;
    case TRequestMode::MapperOut:
        return 0xFF1E90FF;
    }
    return 0xFF000000;
}

QString TRequestList::SizeText(int record) const
{
    return QStringLiteral("%1 B").arg(m_store.SizeAt(static_cast<std::size_t>(record)));
}

QString TRequestList::TimeText(qint64 time) const
{
    const qint64 second = time / 1000;
    if (second != m_lastSecond) {
        m_lastSecond = second;
        m_lastTimeText = LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(time));
    }
    return m_lastTimeText;
}

int TRequestList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TRequestList::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return m_kind == TRowKind::WithHost ? 5 : 3;
}

QVariant TRequestList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    const auto record = static_cast<std::size_t>(RecordOfRow(index.row()));
    if (role == ModeRole) {
        return static_cast<int>(m_store.ModeAt(record));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case ColumnType:
        return RequestModeText(m_store.ModeAt(record));
    case ColumnTime:
        return TimeText(m_store.TimeAt(record));
    case ColumnSize:
        return SizeText(static_cast<int>(record));
    case ColumnHost:
        return m_store.HostAt(record);
    case ColumnPort:
        return QString::number(m_store.PortAt(record));
    default:
        return {};
    }
}

QVariant TRequestList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const captions[] = {"Type", "Time", "Size", "Host", "Port"};
    return section >= 0 && section < columnCount() ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace Larkspan
