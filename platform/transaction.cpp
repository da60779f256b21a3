#include "transaction.h"

#include "remoteconnection.h"

Transaction::Transaction(RemoteConnection &connection, Mode mode) : m_connection(connection)
{
    if (mode == Mode::AlwaysBegin || !m_connection.inTransaction())
        m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (const RemoteError &) {
        // The connection is gone: the server has rolled back already.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}

void Transaction::rollback()
{
    m_done = true;
    m_connection.rollback();
}
