#include "documentsave.h"

#include "clock.h"
#include "databaseproblem.h"
#include "dataset.h"
#include "dataseterror.h"
#include "datasetsource.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "serverwait.h"
#include "statementsave.h"

#include <QDataStream>
#include <QRegularExpression>
#include <algorithm>

namespace
{

// The database broke a deadlock or a conflict of two transactions by failing this one: nothing
// of it was written, and the same statements may well pass once the other one is done.
bool gaveWay(const RemoteError &error)
{
    static const QRegularExpression conflict(
        QStringLiteral("deadlock|could not serialize|serialization failure"),
        QRegularExpression::CaseInsensitiveOption);
    return conflict.match(error.detail()).hasMatch();
}

// How lost session `session` ended, asked on a connection made again; a server that is being
// started again gets a moment. Running where the server cannot be reached at all. The operator
// sees the program wait for it as for any answer of the server, and within the same limit: a
// question asked right after the commit went unanswered for `unansweredMs` has the rest of it.
RemoteConnection::LostCommit settled(RemoteConnection &rado, const QByteArray &session,
                                     qint64 unansweredMs)
{
    const QString waitingFor = RemoteConnection::lostCommitWaitText();
    const serverwait::Scope wait(waitingFor, unansweredMs);
    const int limitMs = rado.options().timeoutMs;
    constexpr int attempts = 3;
    constexpr int betweenMs = 1000;
    for (int attempt = 1;; ++attempt) {
        try {
            return rado.settleLostCommit(session);
        } catch (const RemoteError &) {
            if (attempt == attempts || serverwait::silenceLeft(limitMs) <= betweenMs)
                return RemoteConnection::LostCommit::Running;
            serverwait::pause(betweenMs, waitingFor);
        }
    }
}

SaveFound lostSaveFound(RemoteConnection &rado, const SaveLookUp &lookUp, QByteArray &stillRunning)
{
    const QByteArray session = rado.takeLostSession();
    const RemoteConnection::LostCommit fate = settled(rado, session, rado.unansweredForMs());
    stillRunning = fate == RemoteConnection::LostCommit::Running ? session : QByteArray();
    if (fate == RemoteConnection::LostCommit::RolledBack)
        return SaveFound::NotSaved;
    // Once the lost session is over the look-up finds what it stored; the save takes what it
    // needs of the stored document from it (its key) even when the server said it committed.
    SaveFound found = SaveFound::Unknown;
    try {
        if (lookUp)
            found = lookUp();
    } catch (const std::exception &) {
        // the server's word stands; without it, nothing is known
    }
    if (fate == RemoteConnection::LostCommit::Committed || found == SaveFound::Saved) {
        stillRunning.clear();
        return SaveFound::Saved;
    }
    return SaveFound::Unknown;
}

} // namespace

DocumentSave::DocumentSave(DataModule &data) : m_data(data)
{
    m_data.registerSave();
}

void DocumentSave::renew()
{
    renewKey();
    m_stillRunning.clear();
}

void DocumentSave::renewKey()
{
    m_key.renew();
    m_lostTries.clear();
}

QByteArray DocumentSave::contentOf(const QList<DataSet *> &dataSets)
{
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    for (DataSet *dataSet : dataSets) {
        const std::shared_ptr<MemoryDataSource> rows = reportSourceOf(*dataSet);
        const int fields = int(rows->fieldNames().size());
        out << int(dataSet->state()) << rows->rowCount();
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int field = 0; field < fields; ++field) {
                const QVariant value = rows->value(row, field);
                out << value.isNull() << fieldvalue::toText(value);
            }
    }
    return content;
}

bool DocumentSave::unchangedSinceLostTries(const Document &document) const
{
    if (!document.content || m_lostTries.isEmpty())
        return false;
    const QByteArray now = document.content();
    return std::all_of(m_lostTries.cbegin(), m_lostTries.cend(),
                       [&](const QByteArray &held) { return held == now; });
}

void DocumentSave::forget(RemoteConnection &rado, const QString &table, int id)
{
    const BoundStatement statement = forgetting(table, id);
    rado.exec(statement.sql, statement.params);
}

BoundStatement DocumentSave::forgetting(const QString &table, int id)
{
    return {QStringLiteral("delete from save_key where doc_table=:_doc_table and doc_id=:_doc_id"),
            {{QStringLiteral("_doc_table"), table}, {QStringLiteral("_doc_id"), id}}};
}

void DocumentSave::prune(DataModule &data)
{
    const BoundStatement pruning = SaveKey::pruning(Clock::now());
    StatementSave(data).run({.statements = [&] { data.RADO().exec(pruning.sql, pruning.params); },
                             .mode = Transaction::Mode::AlwaysBegin,
                             // Done or not, the next start prunes what is left: nothing to tell.
                             .lookUp = [] { return SaveFound::Saved; }},
                            data.voice());
}

bool DocumentSave::transact(DataModule &data, const SaveTransaction &save, OperatorVoice &voice,
                            QByteArray &stillRunning)
{
    RemoteConnection &rado = data.RADO();
    // The transaction object goes out of scope before a handler runs: the rollback always
    // comes first, the message after it.
    auto fail = [&](const QString &text) {
        if (save.failed)
            save.failed(text);
    };
    // Only a save that begins the transaction can run again: a joined one was lost whole.
    const bool mayRunAgain = !rado.inTransaction();
    for (int attempt = 1;; ++attempt) {
        const bool mayRetry = attempt == 1 && mayRunAgain;
        try {
            Transaction transaction(rado, save.mode);
            save.statements();
            transaction.commit();
            return true;
        } catch (const CommitUnanswered &unanswered) {
            const SaveFound found = lostSaveFound(rado, save.lookUp, stillRunning);
            if (found == SaveFound::Saved)
                return true;
            if (found == SaveFound::NotSaved)
                fail(RemoteConnection::transactionLostMessage());
            else
                voice.tell(unanswered.message());
        } catch (const SaveConflict &) {
            if (mayRetry)
                continue;
            fail(busyDatabase());
        } catch (const SaveRefused &refused) {
            if (!refused.message().isEmpty())
                voice.tell(refused.message());
        } catch (const DataSetError &error) {
            // A refusal of the data set layer with no text was shown by whoever refused.
            if (!error.message().isEmpty())
                fail(error.message());
        } catch (const RemoteError &error) {
            if (mayRetry && gaveWay(error))
                continue;
            fail(error.message());
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
        }
        return false;
    }
}

bool DocumentSave::earlierCommitEnded(OperatorVoice &voice)
{
    if (m_stillRunning.isEmpty())
        return true;
    const RemoteConnection::LostCommit fate = settled(m_data.RADO(), m_stillRunning, 0);
    if (fate == RemoteConnection::LostCommit::Running) {
        voice.tell(RemoteConnection::mayNotBeDoneMessage());
        return false;
    }
    m_stillRunning.clear();
    return true;
}

int DocumentSave::storedUnderKey(const Document &document)
{
    RemoteConnection &rado = m_data.RADO();
    const int stored = m_key.storedDocument(rado);
    if (stored == 0)
        return 0;
    const bool still = document.stored
                           ? document.stored(stored)
                           : documentheader::stored(rado, document.table, document.key, stored);
    return still ? stored : 0;
}

void DocumentSave::tellNotices(OperatorVoice &voice)
{
    for (const QString &notice : std::as_const(m_notices))
        voice.tell(notice);
    m_notices.clear();
}

bool DocumentSave::run(int &id, const Document &document, OperatorVoice &voice)
{
    m_leftAsStored = false;
    if (!earlierCommitEnded(voice))
        return false;
    Ending ending = attempt(id, document, voice);
    // The key found taken inside the first try: a commit of an earlier try ended meanwhile,
    // and its document is taken up and rewritten now.
    if (ending == Ending::KeyTaken)
        ending = attempt(id, document, voice);
    return ending == Ending::Saved;
}

DocumentSave::Ending DocumentSave::attempt(int &id, const Document &document, OperatorVoice &voice)
{
    m_notices.clear();
    m_refusal.clear();
    Writing writing = Writing::Whole;
    if (!takeUpEarlierTry(id, writing, document, voice))
        return Ending::Failed;
    const int from = id;
    Ending ending = Ending::Failed;
    const bool saved =
        transact(m_data,
                 {.statements = [&] { writeInside(id, from, writing, document, ending); },
                  .failed =
                      [&](const QString &error) {
                          tellNotices(voice);
                          document.failed(error);
                      },
                  .mode = Transaction::Mode::JoinOpen,
                  .lookUp = [&] { return foundUnderKey(id, from, document); }},
                 voice, m_stillRunning);
    tellNotices(voice);
    if (saved) {
        m_leftAsStored = writing == Writing::TakeOnly;
        m_lostTries.clear();
        return Ending::Saved;
    }
    id = from; // the rollback took back any key the insert gave
    if (!m_refusal.isEmpty())
        voice.tell(m_refusal);
    return ending == Ending::KeyTaken ? Ending::KeyTaken : Ending::Failed;
}

bool DocumentSave::takeUpEarlierTry(int &id, Writing &writing, const Document &document,
                                    OperatorVoice &voice)
{
    if (id != 0 || !m_key.used())
        return true;
    int stored = 0;
    try {
        stored = storedUnderKey(document);
    } catch (const RemoteError &error) {
        document.failed(error.message());
        return false;
    }
    if (stored == 0) {
        // Nothing stored under it, or its document deleted since; a key carried so long ago
        // that its row may have been pruned tells nothing, and the operator checks first.
        const bool outlived = m_key.outlived(Clock::now());
        renewKey();
        if (outlived)
            voice.tell(RemoteConnection::mayNotBeDoneMessage());
        return !outlived;
    }
    id = stored;
    if (unchangedSinceLostTries(document))
        writing = Writing::TakeOnly;
    m_lostTries.clear();
    if (document.adopt)
        document.adopt(stored);
    return true;
}

void DocumentSave::writeInside(int &id, int from, Writing writing, const Document &document,
                               Ending &ending)
{
    id = from; // a second run after a deadlock starts from the window's document
    ending = Ending::Failed;
    m_notices.clear();
    try {
        if (document.take)
            document.take(id);
        if (writing == Writing::TakeOnly)
            return; // its rows taken: the document is there, as the window holds it
        document.write(id);
        if (from == 0 && !m_key.record(m_data.RADO(), document.table, id)) {
            // Rolled back without a word: the next try takes up what the earlier one stored.
            ending = Ending::KeyTaken;
            throw SaveRefused();
        }
    } catch (const SaveRefused &refused) {
        // Told after the rollback, once the notices before it were told.
        m_refusal = refused.message();
        throw SaveRefused();
    }
}

SaveFound DocumentSave::foundUnderKey(int &id, int from, const Document &document)
{
    // A saved document's header is there whether its rewrite was committed or not; a new one
    // is found by the key, as another operator's may hold its id by now.
    if (from != 0)
        return SaveFound::Unknown;
    // Kept until the window is saved: what it held when this answer was lost.
    if (document.content)
        m_lostTries << document.content();
    const int stored = m_key.storedDocument(m_data.RADO());
    if (stored == 0)
        return SaveFound::NotSaved;
    id = stored;
    return SaveFound::Saved;
}
