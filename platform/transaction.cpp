#include "transaction.h"

#include "remoteconnection.h"

namespace
{

// A begin the server refused (another writer held the turn past the wait) leaves a failed
// transaction there, and no destructor runs for an object whose constructor threw: it is
// rolled back here, so the next read and save of the connection work.
void begin(RemoteConnection &connection)
{
    const int before = connection.transactionCount();
    try {
        connection.begin();
    } catch (const RemoteError &) {
        if (connection.transactionCount() > before) {
            try {
                connection.rollback();
            } catch (const RemoteError &) {
                // The connection is gone: the server has rolled back already.
            }
        }
        throw;
    }
}

} // namespace

Transaction::Transaction(RemoteConnection &connection, Mode mode) : m_connection(connection)
{
    if (mode == Mode::AlwaysBegin || !m_connection.inTransaction())
        begin(m_connection);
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
