/*
 * Gives each new document a random key, and stores the key's row in save_key beside the document.
 * record() inserts the row inside the save, storedDocument() finds the document stored under the
 * key, and pruning() deletes old rows. m_used and m_firstCarried bound how long the absence of a
 * row can be trusted.
 */
#include "savekey.h"

#include "clock.h"
#include "fieldvalue.h"
#include "remoteconnection.h"

#include <QUuid>

SaveKey::SaveKey()
{
    renew();
}

void SaveKey::renew()
{
    // A fresh random UUID, written as 32 hex digits without braces or hyphens. Clearing m_used
    // starts the trust period again.
    m_key = QUuid::createUuid().toString(QUuid::Id128);
    m_used = false;
}

int SaveKey::storedDocument(RemoteConnection &rado) const
{
    const ResultSet r = rado.query(QStringLiteral("select doc_id from save_key where skey=:_skey"),
                                   {{QStringLiteral("_skey"), m_key}});
    // 0 when no row holds the key.
    return r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.rows[0].value(0)));
}

bool SaveKey::outlived(const QDateTime &now) const
{
    // A key never carried is never outlived. Example: first carried on day 1, it is outlived after
    // day 8.
    return m_used && m_firstCarried.addDays(trustedDays) < now;
}

BoundStatement SaveKey::pruning(const QDateTime &now)
{
    return {QStringLiteral("delete from save_key where saved_at<:_before"),
            {{QStringLiteral("_before"), now.addDays(-prunedAfterDays)}}};
}

bool SaveKey::record(RemoteConnection &rado, const QString &table, int id)
{
    // Only the first carry sets the time, so retries cannot stretch the trust period.
    if (!m_used)
        m_firstCarried = Clock::now();
    m_used = true;
    // A second save under the same key hits the conflict and inserts nothing. rowsAffected is then
    // 0, and the answer false.
    return rado.exec(QStringLiteral("insert into save_key(skey,doc_table,doc_id,saved_at) "
                                    "values(:_skey,:_doc_table,:_doc_id,:_saved_at) "
                                    "on conflict(skey) do nothing"),
                     {{QStringLiteral("_skey"), m_key},
                      {QStringLiteral("_doc_table"), table},
                      {QStringLiteral("_doc_id"), id},
                      {QStringLiteral("_saved_at"), Clock::now()}})
               .rowsAffected == 1;
}
