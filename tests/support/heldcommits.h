#pragma once

#include "commitbreak.h"
#include "fieldvalue.h"
#include "operatordialog.h"
#include "remoteconnection.h"
#include "shownmessages.h"
#include "testserver.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// What the tests that lose a save's answer share: the cases they try, servers that hold the next
// commit until the test's event, so that the program hears "may not be done" while the commit
// still goes through, and the operator dialog pressed again after that.

inline qint64 integer(RemoteConnection &rado, const QString &sql, const SqlParams &params = {})
{
    return fieldvalue::toInteger(rado.query(sql, params).rows.value(0).value(0));
}

// What happens between the save whose answer was lost (or never came) and the operator's next
// save, each with the name of its test rows; every test of a lost answer picks its cases here.
enum class Meanwhile {
    Unchanged,                     // the answer lost, saved again as it was
    Changed,                       // the answer lost, corrected, saved again
    EditedElsewhere,               // the answer lost, another operator edits what was stored
    ChangedAndEditedElsewhere,     // the answer lost, corrected, and edited elsewhere too
    DeletedElsewhere,              // the answer lost, another operator deletes what was stored
    HangsOnDeleted,                // another operator deletes what it hangs on, before the save
    HangsOnDeletedAfterLostAnswer, // the answer lost, then the same
    RolledBack,                    // the commit never reaches the server, saved again
    ServerAway,                    // the server cannot be reached
};
inline constexpr std::pair<Meanwhile, const char *> meanwhileCases[] = {
    {Meanwhile::Unchanged, "unchanged"},
    {Meanwhile::Changed, "changed"},
    {Meanwhile::EditedElsewhere, "edited elsewhere"},
    {Meanwhile::ChangedAndEditedElsewhere, "changed and edited elsewhere"},
    {Meanwhile::DeletedElsewhere, "deleted elsewhere"},
    {Meanwhile::HangsOnDeleted, "what it hangs on deleted"},
    {Meanwhile::HangsOnDeletedAfterLostAnswer, "what it hangs on deleted after a lost answer"},
    {Meanwhile::RolledBack, "rolled back"},
    {Meanwhile::ServerAway, "server away"},
};
// The cases of a lost answer that every window writing a record is tried in.
inline constexpr Meanwhile afterLostAnswer[] = {Meanwhile::Unchanged, Meanwhile::Changed,
                                                Meanwhile::EditedElsewhere,
                                                Meanwhile::DeletedElsewhere};

inline const char *nameOf(Meanwhile meanwhile)
{
    for (const auto &[m, name] : meanwhileCases)
        if (m == meanwhile)
            return name;
    return "";
}

// How the answer of a save's commit is lost, each with the name of its test rows.
enum class LostAnswer {
    HeldPastWait,   // the commit held past the server's wait: "may not be done", then it is done
    EndsWithinWait, // the commit held, and done within the server's wait: the save was done
    StillRunning,   // held past the wait, and still running when the window is saved again
    ServerGone,     // the server answered the commit and was gone before the program heard it
};
inline constexpr std::pair<LostAnswer, const char *> lostAnswerNames[] = {
    {LostAnswer::HeldPastWait, "held past the wait"},
    {LostAnswer::EndsWithinWait, "ending within the wait"},
    {LostAnswer::StillRunning, "still running"},
    {LostAnswer::ServerGone, "server gone"},
};

inline const char *nameOf(LostAnswer lost)
{
    for (const auto &[l, name] : lostAnswerNames)
        if (l == lost)
            return name;
    return "";
}

// The cases of a lost commit answer a window that writes a record is tried in: what the
// operator hears after the answer ending within the wait, and saving again after it ended
// otherwise, with what happened meanwhile. `editedInPlace`: another operator may edit what the
// first try stored. The server gone is tried unchanged and changed: what happens meanwhile
// meets the same save again as after a commit held past the wait (the fate the program then
// learns, unknown or committed, is taken alike), which is tried with all of it.
inline QList<std::pair<LostAnswer, Meanwhile>> lostAnswerCases(bool editedInPlace)
{
    QList<std::pair<LostAnswer, Meanwhile>> cases{
        {LostAnswer::EndsWithinWait, Meanwhile::Unchanged},
        {LostAnswer::StillRunning, Meanwhile::Changed},
        {LostAnswer::ServerGone, Meanwhile::Unchanged},
        {LostAnswer::ServerGone, Meanwhile::Changed}};
    for (const Meanwhile m : {Meanwhile::Unchanged, Meanwhile::Changed, Meanwhile::EditedElsewhere,
                              Meanwhile::ChangedAndEditedElsewhere, Meanwhile::DeletedElsewhere})
        if (editedInPlace ||
            (m != Meanwhile::EditedElsewhere && m != Meanwhile::ChangedAndEditedElsewhere))
            cases.append({LostAnswer::HeldPastWait, m});
    return cases;
}

// A server of a backend with the demonstration company, and a connection of its own that looks
// at what is stored.
struct HoldingSite {
    std::unique_ptr<TestServer> server;
    std::unique_ptr<RemoteConnection> counter;
};

// The one hold of the commits of a test class's servers, one a backend, each holding its next
// outermost commit once armed: made before any of them starts, kept until the class ends. A held
// commit goes on at an event of the test's, never after a time, so a busy machine changes
// nothing of what the program hears.
class CommitHolds
{
public:
    // When the held commit goes on: as the program first asks how its lost session ended (the
    // commit ends within the server's wait, and the program hears the save was done); as it
    // asks again, on the operator's next save (the first asking hears "may not be done"); or
    // only when the test lets it go.
    enum class Until { FirstAsked, AskedAgain, LetGo };

    CommitHolds()
    {
        qputenv("QINTRA_TEST_COMMIT_HOLD", holdPath().toLocal8Bit());
        // How long an asking that does not let the held commit go waits for its end: it never
        // sees it, however long it waits.
        qputenv("QINTRA_TEST_SETTLE_WAIT", "200");
    }
    ~CommitHolds()
    {
        m_sites.clear();
        qunsetenv("QINTRA_TEST_COMMIT_HOLD");
        qunsetenv("QINTRA_TEST_SETTLE_WAIT");
    }
    CommitHolds(const CommitHolds &) = delete;
    CommitHolds &operator=(const CommitHolds &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The site of `backend`, started on first use; `prepare` runs once on its new company.
    HoldingSite &site(TestServer::Backend backend,
                      const std::function<void(RemoteConnection &)> &prepare = {})
    {
        HoldingSite &site = m_sites[backend];
        if (!site.server) {
            TestServer::Setup setup;
            setup.demoData = true;
            // One lent from the pool may have started before the hold was set.
            setup.ownServer = true;
            site.server = std::make_unique<TestServer>(backend, setup);
            site.counter = site.server->connect();
            if (prepare)
                prepare(*site.counter);
        }
        return site;
    }
    // The server cuts the connection at its next outermost commit and holds the commit until
    // `until`.
    bool holdNextCommit(Until until = Until::LetGo) const
    {
        QFile::remove(goPath());
        const QByteArray askings = until == Until::FirstAsked   ? "1"
                                   : until == Until::AskedAgain ? "2"
                                                                : "0";
        QFile hold(holdPath());
        return hold.open(QIODevice::WriteOnly) && hold.write(askings) == askings.size();
    }
    // The hold of the first try of a case whose answer is lost as `lost` (not the server gone).
    bool holdNextCommit(LostAnswer lost) const
    {
        return holdNextCommit(lost == LostAnswer::EndsWithinWait ? Until::FirstAsked
                              : lost == LostAnswer::StillRunning ? Until::AskedAgain
                                                                 : Until::LetGo);
    }
    // Lets the held commit go on and waits until it is done; then answers `done`, where given
    // (what the commit stored). False when no commit was held.
    bool letGo(const std::function<bool()> &done = {}) const
    {
        if (QFile::exists(holdPath())) {
            disarm();
            return false;
        }
        QFile go(goPath());
        if (!go.open(QIODevice::WriteOnly))
            return false;
        go.close();
        return QTest::qWaitFor([this] { return !QFile::exists(goPath()); }, 120000) &&
               (!done || done());
    }
    // A hold a case armed and did not spend holds no later case's commit.
    void disarm() const
    {
        QFile::remove(holdPath());
        QFile::remove(goPath());
    }

private:
    QString holdPath() const { return m_dir.filePath(QStringLiteral("hold")); }
    QString goPath() const { return holdPath() + QStringLiteral(".go"); }

    QTemporaryDir m_dir;
    std::map<TestServer::Backend, HoldingSite> m_sites;
};

// A program's connection to a site's server through a relay that, once armed, passes the next
// commit on and kills the server as it answers: the program hears "may not be done" and cannot
// learn more, the commit stored. Then the server is started again, as after a crash.
class ServerGoneAtCommit
{
public:
    explicit ServerGoneAtCommit(HoldingSite &site)
        : m_site(site), m_relay(site.server->options(), CommitBreak::When::AfterCommitted)
    {
        const qint64 pid = site.server->processId();
        m_relay.afterCommitAnswered = [pid] { ::kill(pid_t(pid), SIGKILL); };
    }

    ConnectionOptions options() const { return m_relay.options(); }
    void arm() { m_relay.arm(); }
    // The server started again once the relay broke at the commit, the site's connection with it.
    bool serverBack()
    {
        if (!m_relay.broke())
            return false;
        m_site.server->kill();
        m_site.server->start();
        m_site.counter->close();
        m_site.counter->open(m_site.server->options());
        return true;
    }

private:
    HoldingSite &m_site;
    CommitBreak m_relay;
};

// What the operator heard on "确认" of a new operator in the password dialog whose commit was
// held past the wait, and then on "确认" again once that commit ended, with the name `then`.
struct NewOperatorTries {
    QStringList firstTold;
    QStringList thenTold;
};

// `stored` answers whether the held commit stored an operator; `meanwhile` is what
// another administrator does to it before the second "确认".
inline NewOperatorTries confirmNewOperatorTwice(TFormAppend_user &dialog, const CommitHolds &holds,
                                                ShownMessages &boxes, const QString &first,
                                                const QString &then,
                                                const std::function<bool()> &stored,
                                                const std::function<void()> &meanwhile = {})
{
    NewOperatorTries tries;
    dialog.Edit1->setText(first);
    dialog.Edit2->setText(QStringLiteral("pw1"));
    dialog.Edit3->setText(QStringLiteral("pw1"));
    if (!holds.holdNextCommit())
        return tries;
    boxes.texts.clear();
    dialog.Button1->click();
    tries.firstTold = boxes.texts;
    boxes.texts.clear();
    if (!holds.letGo(stored))
        return tries;
    if (meanwhile)
        meanwhile();
    dialog.Edit1->setText(then);
    dialog.Button1->click();
    tries.thenTold = boxes.texts;
    return tries;
}

Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(LostAnswer)
