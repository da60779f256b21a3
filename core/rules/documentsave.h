#pragma once

#include "datamodule.h"
#include "savekey.h"
#include "savetypes.h"

class DataSet;

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// How every document is saved, in one place. A document kind checks what needs the operator
// before it calls run(); inside the transaction it only writes, and a refusal found there is a
// SaveRefused, told once the transaction is rolled back. The save carries the window's key and
// keeps it with a new document's rows. When the commit's answer is lost, the save waits for
// the server to say how the lost session ended (the program shows it waits, see serverwait)
// and then looks the document up by its key: the operator hears it was saved only when what
// the window shows is stored. A window saved again saves what it holds: a save made while its
// earlier commit may still run waits for that commit first; the document an earlier try
// stored is then rewritten from the window, as a re-save with every check, unless the window
// still holds what that try wrote (nothing is written then); when that document was deleted
// since, the window saves a new one under a new key. The notices the save met are told after
// its transaction, before whatever ended it.
class DocumentSave
{
public:
    explicit DocumentSave(DataModule &data);
    DocumentSave(const DocumentSave &) = delete;
    DocumentSave &operator=(const DocumentSave &) = delete;

    // What a document kind gives its save, each part by its name (`{.table = ..., .write = ...}`).
    struct Document {
        QString table; // the header table
        QString key;   // its key column
        // Inside the transaction, first of every save: takes the rows the save holds before it
        // writes (the contract the document names, then saved header row `id`; 0 for a new
        // document); a SaveRefused when one is gone. Empty where `write` takes them itself.
        std::function<void(int id)> take = {};
        // Inside the transaction: writes the document; `id` is 0 for a new one and receives
        // its key.
        std::function<void(int &id)> write = {};
        // After the rollback of a failed save, with the error's text: tells the operator.
        SaveFailure failed = {};
        // Before a window's new document is saved again: its earlier try stored document `id`,
        // which the window edits from now on; the save rewrites it from the window.
        std::function<void(int id)> adopt = {};
        // Whether document `id` found under the window's key is still stored; empty where its
        // header row being there says so.
        std::function<bool(int id)> stored = {};
        // What the window holds, alike whenever it holds the same. A window whose try's answer
        // was lost and that is saved again unchanged leaves the document that try stored as it
        // is now (another operator may have changed it since): the save takes its rows and
        // writes nothing, and the window shows the stored document. Empty: always rewritten.
        std::function<QByteArray()> content = {};
    };

    // Saves the window's document (`id`, 0 for a new one); true when what the window holds is
    // stored, and `id` is then the stored document's key. On false the operator was told why,
    // and `id` is the document the window edits.
    bool run(int &id, const Document &document, OperatorVoice &voice);
    // Whether the last run() that saved wrote nothing, the window being unchanged since the try
    // that stored the document: the window shows the stored document then.
    bool leftAsStored() const { return m_leftAsStored; }
    // The content of a window's data sets: every field of every row, and whether one is left
    // in edit.
    static QByteArray contentOf(const QList<DataSet *> &dataSets);

    // The window shows another document: its saves carry a key of their own.
    void renew();
    // Inside the transaction: a notice of an entry the save passes over, told after it.
    void tellAfter(const QString &notice) { m_notices << notice; }

    // Inside a delete's transaction: document `id` of `table` takes its key row with it.
    static void forget(RemoteConnection &rado, const QString &table, int id);
    // The same as a statement, for a delete run as a list of statements.
    static BoundStatement forgetting(const QString &table, int id);
    // Prunes the key rows no window can need any more (SaveKey), in a transaction of its own;
    // a failure leaves them for the next start, without a word.
    static void prune(DataModule &data);

private:
    // How one try of a save ended.
    enum class Ending { Saved, Failed, KeyTaken };
    // What a try writes: the window's document, or nothing but the rows it takes, where the
    // window still holds what the earlier try that stored the document held.
    enum class Writing { Whole, TakeOnly };

    // Waits for the end of this window's earlier commit that may still run; false, after
    // telling the operator, when it still cannot be known.
    bool earlierCommitEnded(OperatorVoice &voice);
    // One try: takes up what an earlier try stored, then the transaction.
    Ending attempt(int &id, const Document &document, OperatorVoice &voice);
    // A new document's window whose key has been carried: the document an earlier try stored
    // under it becomes `id` and the window's; false after telling why when it cannot be read,
    // or when the key is so old that its row may have been pruned.
    bool takeUpEarlierTry(int &id, Writing &writing, const Document &document,
                          OperatorVoice &voice);
    // Inside the transaction: the rows taken, then the document written from `from`; `ending`
    // tells a key found taken.
    void writeInside(int &id, int from, Writing writing, const Document &document, Ending &ending);
    // After a lost commit answer: whether the new document is stored under the key (and `id`).
    SaveFound foundUnderKey(int &id, int from, const Document &document);
    // The document stored under the window's key, 0 when none is (any more).
    int storedUnderKey(const Document &document);
    // Whether every try under the window's key whose answer was lost held what the window
    // holds now: the document one of them stored is then what the window would write.
    bool unchangedSinceLostTries(const Document &document) const;
    void tellNotices(OperatorVoice &voice);
    void renewKey();

    DataModule &m_data;
    SaveKey m_key;
    QByteArray m_stillRunning;
    QStringList m_notices;
    // The refusal of the try under way, told after its notices.
    QString m_refusal;
    // What the window held after each try under its key whose commit answer was lost.
    QList<QByteArray> m_lostTries;
    bool m_leftAsStored = false;
};
