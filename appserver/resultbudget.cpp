#include "resultbudget.h"

#include "backend.h"
#include "memorybudget.h"
#include "remoteerror.h"
#include "valuesize.h"

namespace
{

constexpr qint64 Uncounted = 1024 * 1024;
constexpr qint64 Step = 1024 * 1024; // taken from the budget at a time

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

QString noRoom()
{
    return QStringLiteral("服务器正在传送其他大量数据，暂时无法给出这么大的查询结果，"
                          "请稍后再试或缩小查询范围");
}

} // namespace

void resultbudget::setTotal(qint64 bytes)
{
    results.setTotal(bytes);
}

resultbudget::Scope::Scope(qint64 maxResultBytes)
{
    takenByRequest = 0;
    rowLimit = maxResultBytes;
}

resultbudget::Scope::~Scope()
{
    results.giveBack(takenByRequest);
    takenByRequest = -1;
    rowLimit = -1;
}

QString IncomingRow::add(qint64 bytes)
{
    m_bytes += bytes;
    if (rowLimit >= 0 && 2 * m_bytes > rowLimit)
        return tooLarge(rowLimit);
    while (budgeted() && HeldPerByte * m_bytes - Uncounted > m_taken) {
        if (!take(Step))
            return noRoom();
        m_taken += Step;
    }
    return {};
}

void IncomingRow::end()
{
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
        throw RemoteError(noRoom());
    m_taken += Step;
}
