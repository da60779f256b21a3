#include "documentsave.h"

#include "clock.h"
#include "dataset.h"
#include "datasetsource.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "savetransaction.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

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

void DocumentSave::prune(DataModule &data)
{
    const BoundStatement pruning = SaveKey::pruning(Clock::now());
    QByteArray stillRunning;
    savetransaction::run(data.RADO(),
                         {.statements = [&] { data.RADO().exec(pruning.sql, pruning.params); },
                          .mode = Transaction::Mode::AlwaysBegin,
                          // Done or not, the next start prunes what is left: nothing to tell.
                          .lookUp = [] { return SaveFound::Saved; }},
                         data.voice(), stillRunning);
}

bool DocumentSave::earlierCommitEnded(OperatorVoice &voice)
{
    if (m_stillRunning.isEmpty())
        return true;
    const RemoteConnection::LostCommit fate =
        savetransaction::settled(m_data.RADO(), m_stillRunning, 0);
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
    const bool saved = savetransaction::run(
        m_data.RADO(),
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
