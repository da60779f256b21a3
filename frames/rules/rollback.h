#pragma once

#include <QString>

class SaveRefused;

// Why a save wrote nothing, as the rules of its window hear it once the transaction is rolled
// back: what they may tidy up depends on it (a list read again after any refusal can drop what
// the operator typed).
class Rollback
{
public:
    enum class Why {
        Failed,  // nothing refused it: the database's error, or the connection cut off
        Refused, // a rule of the save, or its contract or saved header deleted meanwhile
        RowGone, // a row it names, deleted since it was picked (namedcatalogues::RowGone)
    };

    // A save that failed.
    Rollback() = default;
    // A save stopped by `refusal`.
    explicit Rollback(const SaveRefused &refusal);

    Why why() const { return m_why; }
    // After RowGone: the window's field holding the pick whose row was gone, which the window
    // clears alone; empty where the refusal names no such field (a row of a line), and after
    // any other rollback.
    const QString &gonePick() const { return m_gonePick; }

private:
    Why m_why = Why::Failed;
    QString m_gonePick;
};
