#pragma once

class RemoteConnection;

// A save's transaction on the connection: begun when the object is made,
// committed by commit(), rolled back when the object goes away uncommitted,
// so a thrown error can never leave half a document.
class Transaction
{
public:
    enum class Mode {
        JoinOpen,   // begin only when none is open; commit the open one at the end
        AlwaysBegin // begin a (nested) transaction even when one is open
    };

    explicit Transaction(RemoteConnection &connection, Mode mode = Mode::JoinOpen);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

private:
    RemoteConnection &m_connection;
    bool m_done = false;
};
