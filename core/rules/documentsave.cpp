#include "documentsave.h"

#include "dataset.h"
#include "dataseterror.h"
#include "datasetsource.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "serverwait.h"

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
// sees the program wait for it as for any answer of the server.
RemoteConnection::LostCommit settled(RemoteConnection &rado, const QByteArray &session)
{
    const QString waitingFor = RemoteConnection::lostCommitWaitText();
    const serverwait::Scope wait(waitingFor);
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            return rado.settleLostCommit(session);
        } catch (const RemoteError &) {
            if (attempt == attempts)
                return RemoteConnection::LostCommit::Running;
            serverwait::pause(1000, waitingFor);
        }
    }
}

DataModule::SaveFound lostSaveFound(RemoteConnection &rado, const DataModule::SaveLookUp &lookUp,
                                    QByteArray &stillRunning)
{
    const QByteArray session = rado.takeLostSession();
    const RemoteConnection::LostCommit fate = settled(rado, session);
    stillRunning = fate == RemoteConnection::LostCommit::Running ? session : QByteArray();
    if (fate == RemoteConnection::LostCommit::RolledBack)
        return DataModule::SaveFound::NotSaved;
    // Once the lost session is over the look-up finds what it stored; the save takes what it
    // needs of the stored document from it (its key) even when the server said it committed.
    DataModule::SaveFound found = DataModule::SaveFound::Unknown;
    try {
        if (lookUp)
            found = lookUp();
    } catch (const std::exception &) {
        // the server's word stands; without it, nothing is known
    }
    if (fate == RemoteConnection::LostCommit::Committed || found == DataModule::SaveFound::Saved) {
        stillRunning.clear();
        return DataModule::SaveFound::Saved;
    }
    return DataModule::SaveFound::Unknown;
}

} // namespace

DocumentSave::DocumentSave(DataModule &data) : m_data(data) {}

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

bool DocumentSave::transact(DataModule &data, const DataModule::SaveStatements &statements,
                            const DataModule::SaveFailure &onFailure, Transaction::Mode mode,
                            OperatorVoice &voice, const DataModule::SaveLookUp &lookUp,
                            QByteArray &stillRunning)
{
    RemoteConnection &rado = data.RADO();
    // The transaction object goes out of scope before a handler runs: the rollback always
    // comes first, the message after it.
    auto fail = [&](const QString &text) {
        if (onFailure)
            onFailure(text);
    };
    // Only a save that begins the transaction can run again: a joined one was lost whole.
    const bool mayRunAgain = !rado.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(rado, mode);
            statements();
            transaction.commit();
            return true;
        } catch (const CommitUnanswered &unanswered) {
            switch (lostSaveFound(rado, lookUp, stillRunning)) {
            case DataModule::SaveFound::Saved:
                return true;
            case DataModule::SaveFound::NotSaved:
                fail(RemoteConnection::transactionLostMessage());
                break;
            case DataModule::SaveFound::Unknown:
                voice.tell(unanswered.message());
                break;
            }
        } catch (const SaveRefused &refused) {
            if (!refused.message().isEmpty())
                voice.tell(refused.message());
        } catch (const DataSetError &error) {
            // A refusal of the data set layer with no text was shown by whoever refused.
            if (!error.message().isEmpty())
                fail(error.message());
        } catch (const RemoteError &error) {
            if (attempt == 1 && mayRunAgain && gaveWay(error))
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
    const RemoteConnection::LostCommit fate = settled(m_data.RADO(), m_stillRunning);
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

bool DocumentSave::run(int &id, const Document &document, OperatorVoice &voice)
{
    m_notices.clear();
    const auto tellNotices = [&] {
        for (const QString &notice : std::as_const(m_notices))
            voice.tell(notice);
        m_notices.clear();
    };
    if (!earlierCommitEnded(voice))
        return false;
    // A second round only after the key was found taken inside the first one: a commit of an
    // earlier try ended meanwhile, and its document is rewritten now.
    m_leftAsStored = false;
    for (int round = 1;; ++round) {
        bool unchanged = false;
        if (id == 0 && m_key.used()) {
            int stored = 0;
            try {
                stored = storedUnderKey(document);
            } catch (const RemoteError &error) {
                document.failed(error.message());
                return false;
            }
            if (stored != 0) {
                id = stored;
                unchanged = unchangedSinceLostTries(document);
                m_lostTries.clear();
                if (document.adopt)
                    document.adopt(stored);
            } else {
                renewKey(); // nothing stored under it, or its document deleted since
            }
        }
        const int idBefore = id;
        QString refusal;
        bool keyTaken = false;
        bool answerLost = false;
        const bool saved = transact(
            m_data,
            [&] {
                id = idBefore; // a second run after a deadlock starts from the window's document
                m_notices.clear();
                try {
                    if (document.take)
                        document.take(id);
                    if (unchanged)
                        return; // its rows taken: the document is there, as the window holds it
                    document.write(id);
                    if (idBefore == 0 && !m_key.record(m_data.RADO(), document.table, id)) {
                        keyTaken = true;
                        throw SaveRefused();
                    }
                } catch (const SaveRefused &refused) {
                    // Told after the rollback, once the notices before it were told.
                    refusal = refused.message();
                    throw SaveRefused();
                }
            },
            [&](const QString &error) {
                tellNotices();
                document.failed(error);
            },
            Transaction::Mode::JoinOpen, voice,
            [&] {
                // A saved document's header is there whether its rewrite was committed or not;
                // a new one is found by the key, as another operator's may hold its id by now.
                if (idBefore != 0)
                    return DataModule::SaveFound::Unknown;
                answerLost = true;
                const int stored = m_key.storedDocument(m_data.RADO());
                if (stored == 0)
                    return DataModule::SaveFound::NotSaved;
                id = stored;
                return DataModule::SaveFound::Saved;
            },
            m_stillRunning);
        tellNotices();
        if (saved) {
            m_leftAsStored = unchanged;
            return true;
        }
        if (answerLost && document.content)
            m_lostTries << document.content();
        id = idBefore; // the rollback took back any key the insert gave
        if (keyTaken && round == 1)
            continue;
        if (!refusal.isEmpty())
            voice.tell(refusal);
        return false;
    }
}
