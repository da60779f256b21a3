#include "savetransaction.h"

#include "databaseproblem.h"
#include "dataseterror.h"
#include "operatorvoice.h"
#include "serverwait.h"
#include "transaction.h"
#include "writecheck.h"

#include <QRegularExpression>

namespace savetransaction
{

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

bool run(RemoteConnection &rado, const SaveTransaction &save, OperatorVoice &voice,
         QByteArray &stillRunning)
{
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
            const writecheck::Saving saving(rado);
            Transaction transaction(rado, save.mode);
            save.statements();
            transaction.commit();
            return true;
        } catch (const CommitUnanswered &unanswered) {
            const SaveFound found = lostSaveFound(rado, save.lookUp, stillRunning);
            if (found == SaveFound::Saved)
                return true;
            if (found == SaveFound::NotSaved)
                fail(unanswered.cause() == CommitUnanswered::Late
                         ? RemoteConnection::lateRolledBackMessage()
                         : RemoteConnection::transactionLostMessage());
            else
                voice.tell(unanswered.message());
        } catch (const NoAnswerInTime &late) {
            // Neither failed nor done: the operator hears that it may not be done, and no more.
            voice.tell(late.message());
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

} // namespace savetransaction
