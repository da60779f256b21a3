#pragma once

#include "fieldvalue.h"
#include "operatordialog.h"
#include "remoteconnection.h"
#include "shownmessages.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// What the tests that lose a save's answer share: servers that hold the next commit past their
// wait for a lost session, so that the program hears "may not be done" while the commit still
// goes through, and the operator dialog pressed again after that.

inline qint64 integer(RemoteConnection &rado, const QString &sql, const SqlParams &params = {})
{
    return fieldvalue::toInteger(rado.query(sql, params).rows.value(0).value(0));
}

// Waits up to five seconds for `done`: a held commit has ended.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// What the operator does between "may not be done" and saving again, and what another operator
// does meanwhile to what the first try stored; each with the name of its test rows.
enum class Meanwhile { Unchanged, Changed, EditedElsewhere, DeletedElsewhere };
inline constexpr std::pair<Meanwhile, const char *> meanwhileCases[] = {
    {Meanwhile::Unchanged, "unchanged"},
    {Meanwhile::Changed, "changed"},
    {Meanwhile::EditedElsewhere, "edited elsewhere"},
    {Meanwhile::DeletedElsewhere, "deleted elsewhere"}};

// A server of a backend with the demonstration company, and a connection of its own that looks
// at what is stored.
struct HoldingSite {
    std::unique_ptr<TestServer> server;
    std::unique_ptr<RemoteConnection> counter;
};

// The servers of a test class, one a backend, each holding its next outermost commit while the
// hold file is there: made before any of them starts, kept until the class ends.
class CommitHolds
{
public:
    CommitHolds()
    {
        qputenv("QINTRA_TEST_COMMIT_HOLD", holdPath().toLocal8Bit());
        // A lost session is waited for 0.2 s: a commit held 0.6 s outlasts the wait.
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
            setup.ownServer = true;
            site.server = std::make_unique<TestServer>(backend, setup);
            site.counter = site.server->connect();
            if (prepare)
                prepare(*site.counter);
        }
        return site;
    }
    // The server cuts the connection at its next outermost commit and commits after `ms`.
    bool holdNextCommit(const char *ms = "600") const
    {
        QFile hold(holdPath());
        return hold.open(QIODevice::WriteOnly) && hold.write(ms) == qint64(qstrlen(ms));
    }
    // A hold a case armed and did not spend holds no later case's commit.
    void disarm() const { QFile::remove(holdPath()); }

private:
    QString holdPath() const { return m_dir.filePath(QStringLiteral("hold")); }

    QTemporaryDir m_dir;
    std::map<TestServer::Backend, HoldingSite> m_sites;
};

// What the operator heard on "确认" of a new operator in the password dialog whose commit was
// held past the wait, and then on "确认" again once that commit ended, with the name `then`.
struct NewOperatorTries {
    QStringList firstTold;
    QStringList thenTold;
};

// `stored` answers whether the held commit has stored an operator by now; `meanwhile` is what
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
    waitFor(stored);
    if (meanwhile)
        meanwhile();
    dialog.Edit1->setText(then);
    dialog.Button1->click();
    tries.thenTold = boxes.texts;
    return tries;
}

Q_DECLARE_METATYPE(Meanwhile)
