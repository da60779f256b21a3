#pragma once

#include <QString>

class RemoteConnection;

// The key a new document's save carries and writes beside the document, in the same
// transaction. A save of the same window made again after any answer (a lost one, "may not be
// done") finds the document its first save stored under the key and rewrites it instead of
// storing a second one (DocumentSave). A window keeps one key for the new document it shows,
// across every try of saving it, and takes a new one with each document it shows.
class SaveKey
{
public:
    SaveKey();

    void renew();
    // Whether a save has carried the key: only then may a document be stored under it.
    bool used() const { return m_used; }
    // The document a save stored under the key; 0 when none did.
    int storedDocument(RemoteConnection &rado) const;
    // Inside the save's transaction, after the new document's rows: keeps the key with
    // document `id` of `table`. False, with nothing kept, when an earlier save under the key
    // has stored its document already (once it is committed, if it is still being committed):
    // the save must then be rolled back and that document shown.
    bool record(RemoteConnection &rado, const QString &table, int id);

private:
    QString m_key;
    bool m_used = false;
};
