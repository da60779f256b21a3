#include "resultbudget.h"

#include "backend.h"
#include "memorybudget.h"
#include "remoteerror.h"
#include "valuesize.h"

#include <QDeadlineTimer>
#include <QThread>
#include <utility>

namespace
{

constexpr qint64 Uncounted = 1024 * 1024;
constexpr qint64 Step = 1024 * 1024; // taken from the budget at a time
// How long a row waits for its turn to grow, and then for room.
constexpr int RoomWaitMs = 5000;
constexpr int RoomPollMs = 10;

MemoryBudget results;
// What the request the current thread runs has taken; -1 outside a request.
thread_local qint64 takenByRequest = -1;
// The largest row the request's statements may read in; -1 outside a request.
thread_local qint64 rowLimit = -1;

bool take(qint64 bytes)
{
    if (!results.take(bytes))
        return false;
    takenByRequest += bytes;
    return true;
}

void giveBack(qint64 bytes)
{
    results.giveBack(bytes);
    takenByRequest -= bytes;
}

bool budgeted()
{
    return takenByRequest >= 0 && results.limited();
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("查询结果超过服务器允许的大小（%1 字节）").arg(maxBytes);
}

// Whether a block was refused in the current request.
thread_local bool blockRefused = false;

} // namespace

void resultbudget::setTotal(qint64 bytes)
{
    results.setTotal(bytes);
}

qint64 resultbudget::largestRow(qint64 heldPerByte)
{
    return results.limited() ? (results.total() + Uncounted) / heldPerByte : -1;
}

QString resultbudget::noRoomMessage()
{
    return QStringLiteral("服务器正在传送其他大量数据，所有查询结果共用的内存"
                          "（max_results_in_flight_bytes，%1 字节）暂时容不下这么大的查询结果，"
                          "请稍后再试或缩小查询范围")
        .arg(results.total());
}

bool resultbudget::takeBlock(qint64 bytes)
{
    if (takenByRequest < 0 || !results.limited()) {
        results.takeHeld(bytes);
        return true;
    }
    if (results.take(bytes))
        return true;
    blockRefused = true;
    return false;
}

void resultbudget::countBlock(qint64 bytes)
{
    results.takeHeld(bytes);
}

bool resultbudget::refusedBlock()
{
    return std::exchange(blockRefused, false);
}

resultbudget::Scope::Scope(qint64 maxResultBytes)
{
    takenByRequest = 0;
    rowLimit = maxResultBytes;
    blockRefused = false;
}

resultbudget::Scope::~Scope()
{
    results.giveBack(takenByRequest);
    takenByRequest = -1;
    rowLimit = -1;
}

std::timed_mutex &IncomingRow::growing()
{
    static std::timed_mutex turn;
    return turn;
}

// Rows beyond their first MiB grow in the budget one at a time, each waiting its turn and
// then for room a while: two rows that each fit alone come in turn, where both would be
// refused if they took the room between them at once. Room comes back as the rows on their
// way reach their clients; a row that cannot fit in the whole budget is refused at once.
QString IncomingRow::add(qint64 bytes)
{
    m_bytes += bytes;
    if (rowLimit >= 0 && 2 * m_bytes > rowLimit)
        return tooLarge(rowLimit);
    const qint64 needed = m_heldPerByte * m_bytes - Uncounted - m_taken;
    if (!budgeted() || needed <= 0)
        return {};
    if (m_taken + needed > results.total())
        return resultbudget::noRoomMessage();
    const QDeadlineTimer deadline(RoomWaitMs);
    if (!m_turn.owns_lock() && !m_turn.try_lock_for(std::chrono::milliseconds(RoomWaitMs)))
        return resultbudget::noRoomMessage();
    const qint64 steps = (needed + Step - 1) / Step * Step;
    while (!take(steps)) {
        if (deadline.hasExpired())
            return resultbudget::noRoomMessage();
        QThread::msleep(RoomPollMs);
    }
    m_taken += steps;
    return {};
}

void IncomingRow::whole()
{
    if (m_turn.owns_lock())
        m_turn.unlock();
}

void IncomingRow::end()
{
    whole();
    if (m_taken > 0 && takenByRequest >= m_taken)
        giveBack(m_taken);
    m_taken = 0;
    m_bytes = 0;
}

KeptBuffer::~KeptBuffer()
{
    results.giveBack(m_taken);
}

void KeptBuffer::fit(qint64 rowBytes)
{
    const qint64 kept = 2 * rowBytes - Uncounted;
    if (!results.limited() || kept <= m_taken)
        return;
    results.takeHeld(kept - m_taken);
    m_taken = kept;
}

void ResultMeter::add(const QVariantList &row)
{
    for (const QVariant &v : row)
        addCell(v);
}

void ResultMeter::addCell(const QVariant &value)
{
    m_bytes += approximateSize(value);
    if (m_bytes > m_maxBytes)
        throw RemoteError(tooLarge(m_maxBytes));
    if (!m_heldWhole || m_bytes - Uncounted <= m_taken || !budgeted())
        return;
    if (!take(Step))
        throw RemoteError(resultbudget::noRoomMessage());
    m_taken += Step;
}
