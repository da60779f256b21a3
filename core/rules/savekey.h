#pragma once

#include "resultset.h"

#include <QDateTime>
#include <QString>

class RemoteConnection;

// The key a new document's save carries and writes beside the document, in the same
// transaction. A save of the same window made again after any answer (a lost one, "may not be
// done") finds the document its first save stored under the key and rewrites it instead of
// storing a second one (DocumentSave). A window keeps one key for the new document it shows,
// across every try of saving it, and takes a new one with each document it shows.
//
// A key row is needed only while a window that carried the key may still be saved again.
// Rows older than prunedAfterDays are pruned at the program's start; a window trusts the
// absence of its key's row for trustedDays from the key's first save only, so no window ever
// takes a pruned row for a document that was never stored. The week between the two covers
// clocks of the programs that differ.
class SaveKey
{
public:
    SaveKey();

    static constexpr int trustedDays = 7;
    static constexpr int prunedAfterDays = 14;

    void renew();
    // Whether a save has carried the key: only then may a document be stored under it.
    bool used() const { return m_used; }
    // Whether the key was first carried so long before `now` that its row may be pruned: where
    // none is found, nobody can tell whether its document was stored.
    bool outlived(const QDateTime &now) const;
    // The document a save stored under the key; 0 when none did.
    int storedDocument(RemoteConnection &rado) const;
    // Inside the save's transaction, after the new document's rows: keeps the key with
    // document `id` of `table`. False, with nothing kept, when an earlier save under the key
    // has stored its document already (once it is committed, if it is still being committed):
    // the save must then be rolled back and that document shown.
    bool record(RemoteConnection &rado, const QString &table, int id);

    // The statement that prunes the rows no window can need any more, at `now`.
    static BoundStatement pruning(const QDateTime &now);

private:
    QString m_key;
    bool m_used = false;
    QDateTime m_firstCarried;
};
