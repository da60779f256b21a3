/*
 * Exercises the rights window TFormGxgl, the operator dialog TFormAppend_user and RightsAdmin
 * against each database backend. Helpers seed operators with exact grants through plain SQL and
 * read them back sorted. DialogAnswers answers modal password dialogs through ModalRun, and
 * ShownMessages collects message boxes. The tests cover the menu tree, entry checks, adding an
 * operator and logging in with its rights, deleting, a save racing a delete under row locks, a
 * save rolled back midway, stale grants, and password changes by operators and the administrator.
 */
#include "lockwatch.h"
#include "loginservice.h"
#include "menurights.h"
#include "messages.h"
#include "operatordialog.h"
#include "popups.h"
#include "rightsadmin.h"
#include "rightswindow.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "transaction.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <thread>

namespace
{

// Answers the password dialogs: fills the edits and presses "确认"; a dialog still open
// afterwards is cancelled. Remembers what each dialog showed when it opened.
struct DialogAnswers {
    // A null repeated means the password is typed twice; set it to make the two entries differ.
    QString name, password, repeated;
    QStringList shownPasswords;
    QStringList shownNames;
    DialogAnswers()
    {
        // Every modal dialog run while this object lives goes through this lambda instead of an
        // event loop, and any other dialog type is refused at once.
        ModalRun::setRunner([this](QDialog &d) {
            auto *dialog = qobject_cast<TFormAppend_user *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            // Recorded before anything is typed, so these show what the dialog loaded by itself.
            shownNames << dialog->Edit1->text();
            shownPasswords << dialog->Edit2->text() + dialog->Edit3->text();
            // Only an enabled name edit is overwritten; a disabled one keeps what the dialog
            // loaded.
            if (dialog->Edit1->isEnabled())
                dialog->Edit1->setText(name);
            dialog->Edit2->setText(password);
            dialog->Edit3->setText(repeated.isNull() ? password : repeated);
            dialog->Button1->click();
            if (dialog->result() != QDialog::Accepted)
                dialog->Button2->click();
            return dialog->result();
        });
    }
    // Restoring the default runner keeps later dialogs from reaching a destroyed object.
    ~DialogAnswers() { ModalRun::setRunner({}); }
};

// An operator holding exactly `grants`, the starting commands taken away.
int addOperator(ConnectedData &db, const QString &name, const QList<QPoint> &grants)
{
    // Every operator gets the password "pw", which the login and own-password tests rely on.
    const int bh = RightsAdmin(db.rado()).addOperator(name, NewPassword(QStringLiteral("pw")));
    db.rado().exec("delete from user_grant where user_no=:u", {{"u", bh}});
    for (const QPoint &g : grants)
        db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                       {{"u", bh}, {"x", g.x()}, {"y", g.y()}});
    return bh;
}

QList<QPoint> grantsOf(ConnectedData &db, int bh)
{
    // Sorting by x then y lets callers compare against a literal list in that order.
    const ResultSet r =
        db.rado().query("select x,y from user_grant where user_no=:u order by x,y", {{"u", bh}});
    QList<QPoint> list;
    for (int i = 0; i < r.rows.size(); ++i)
        list.append({r.value(i, "x").toInt(), r.value(i, "y").toInt()});
    return list;
}

int count(ConnectedData &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

void prepareCompany(ConnectedData &db)
{
    // Loads company settings, including the CompanyId the racing save copies, and logs in as
    // administrator.
    db.data->companySettings().load(db.rado());
    db.data->loginState().setAdministrator();
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void treeFollowsMenuTable();
    void entryChecks_data();
    void entryChecks();
    void addGrantAndLogin_data() { addBackendRows(); }
    void addGrantAndLogin();
    void deleteOperator_data() { addBackendRows(); }
    void deleteOperator();
    void saveAndDeleteFollowEachOther_data() { addBackendRows(); }
    void saveAndDeleteFollowEachOther();
    void failedSaveChangesNothing_data() { addBackendRows(); }
    void failedSaveChangesNothing();
    void staleGrantDeletesNothing_data() { addBackendRows(); }
    void staleGrantDeletesNothing();
    void newPasswordIsNeverShown_data() { addBackendRows(); }
    void newPasswordIsNeverShown();
    void ownPassword_data();
    void ownPassword();
};

void TestRights::treeFollowsMenuTable()
{
    // The tree is compared against MenuTable alone, so one backend is enough.
    ConnectedData db(TestServer::Backend::Sqlite, false);
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    const MenuTable &menu = MenuTable::instance();
    QTreeWidgetItem *root = window.TreeView1->topLevelItem(0);
    QCOMPARE(root->text(0), Messages::programTitle());
    // One node per top menu, in MenuTable order, each with one node per direct child.
    QCOMPARE(root->childCount(), int(menu.topMenus().size()));
    for (int x = 0; x < root->childCount(); ++x) {
        const MenuEntry &m = menu.entry(menu.topMenus().at(x));
        QCOMPARE(root->child(x)->text(0), m.caption);
        QCOMPARE(root->child(x)->childCount(), int(m.children.size()));
        for (int y = 0; y < m.children.size(); ++y) {
            QCOMPARE(root->child(x)->child(y)->text(0), menu.entry(m.children.at(y)).caption);
            QCOMPARE(root->child(x)->child(y)->childCount(), 0); // deeper levels get no nodes
        }
    }
    // Ticking "人事管理" alone gives its own position in the menu.
    const int staff = menu.indexOf(u"TFormRsda");
    window.setTicked(menu.entry(staff).x, menu.entry(staff).y, true);
    QCOMPARE(window.tickedGrants().size(), 1);
    QCOMPARE(window.tickedGrants().first().x, 8);
    QCOMPARE(window.tickedGrants().first().y, 0);
    // Building the tree and ticking must show no message box.
    QVERIFY(boxes.texts.isEmpty());
}

void TestRights::entryChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    // A null string means no message: checkEntry returns it when the entry is accepted.
    const QString ok;
    // Ten of these wide characters count as 20 bytes, at the limit; one more ASCII letter makes
    // 21, which is refused.
    QTest::newRow("20 bytes") << QString(10, u'王') << "a"
                              << "a" << ok;
    QTest::newRow("21 bytes") << QString(10, u'王') + "x"
                              << "a"
                              << "a" << RightsAdmin::nameTooLongMessage();
    // The blanks are trimmed first, leaving 20 single-byte letters, so the name passes.
    QTest::newRow("blanks trimmed") << "  " + QString(20, u'x') + "  "
                                    << ""
                                    << "" << ok;
    // checkEntry accepts an empty name and empty passwords.
    QTest::newRow("empty accepted") << ""
                                    << ""
                                    << "" << ok;
    QTest::newRow("differ") << "li"
                            << "a"
                            << "b" << RightsAdmin::passwordsDifferMessage();
}

void TestRights::entryChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    QCOMPARE(RightsAdmin::checkEntry(name, password, repeated), message);
}

void TestRights::addGrantAndLogin()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    // Counted before the add, so the check below shows exactly one new operator.
    const int before = int(window.operatorIds().size());

    DialogAnswers answers;
    answers.name = QStringLiteral("赵敏");
    answers.password = QStringLiteral("zm-123");
    // The click runs the add dialog through DialogAnswers, which types the name and password and
    // confirms.
    window.btnAdd->click();
    QCOMPARE(int(window.operatorIds().size()), before + 1);
    QCOMPARE(window.ListBox1->currentItem()->text(), QStringLiteral("赵敏"));
    const int bh = window.selectedOperator();
    const QString stored =
        db.scalar("select pass from password where bh=:b", {{"b", bh}}).toString();
    // Only a hash is stored, never the typed password.
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains("zm-123"));

    // A new operator starts with the four commands every clerk needs, ticked in the tree.
    const MenuTable &menu = MenuTable::instance();
    for (const QString &id : RightsAdmin::startingCommands())
        QVERIFY2(window.isTicked(menu.find(id)->x, menu.find(id)->y), qPrintable(id));
    const QStringList ticked{"TFormhtList", "TFormRsda"};
    for (const QString &id : ticked)
        window.setTicked(menu.find(id)->x, menu.find(id)->y, true);
    // The first warehouse entry's id must reach ck_bh and, after login, the login state.
    window.cbWarehouse->setCurrentIndex(0);
    const int warehouse = window.cbWarehouse->currentData().toInt();
    QVERIFY(window.SaveRights());
    QCOMPARE(boxes.texts.last(), savedText());
    // Six rows: the four starting commands plus the two ticked ones, read back sorted; TFormRsda
    // is (8,0) as the tree test shows.
    QCOMPARE(grantsOf(db, bh), (QList<QPoint>{{0, 7}, {0, 8}, {0, 9}, {1, 1}, {8, 0}, {9, 0}}));
    QCOMPARE(db.scalar("select ck_bh from password where bh=:b", {{"b", bh}}).toInt(), warehouse);
    QCOMPARE(db.scalar("select rsbh from password where bh=:b", {{"b", bh}}).toString(), "");

    // The operator logs in and is offered exactly the two commands and the starting four.
    LoginDialogThrottle throttle(0, 0);
    LoginService login(*db.data, LoginSettings(), throttle);
    // A wrong password is refused before the right one is tried on the same service.
    QVERIFY(!login.loginOperator(bh, "wrong"));
    QVERIFY(login.loginOperator(bh, "zm-123"));
    QCOMPARE(db.data->loginState().CurUserName, QStringLiteral("赵敏"));
    QCOMPARE(db.data->loginState().CurUserCkBh, warehouse);
    MenuRights rights;
    // Starting from no rights at all, only the stored grants can switch items on.
    rights.SetAllMenuRights(false);
    rights.ApplyUserGrants(UserGrants::read(db.rado(), db.data->loginState().CurUserId));
    QStringList flagged, shown;
    // Both lists are built in MenuTable command order, which the expected list follows.
    for (int i : menu.commands()) {
        if (rights.rightFlag(i))
            flagged << menu.entry(i).id;
        // Seen: the item and every menu above it are shown.
        bool seen = rights.shown(i);
        // Walks parent links up to the top, where parent is negative.
        for (int p = menu.entry(i).parent; p >= 0; p = menu.entry(p).parent)
            seen = seen && rights.shown(p);
        if (seen)
            shown << menu.entry(i).id;
    }
    const QStringList granted{"changePassword", "logout",    "exit",
                              "TFormhtList",    "TFormRsda", "help"};
    // The same six are flagged and shown, so each granted command also has every menu above it
    // visible.
    QCOMPARE(flagged, granted);
    QCOMPARE(shown, granted);
}

void TestRights::deleteOperator()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    // The second operator's grants must survive the first one's deletion.
    const int first = addOperator(db, "甲", {{1, 0}, {2, 2}});
    const int second = addOperator(db, "乙", {{3, 1}});
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    // Selecting the operator loads its grants into the tree.
    window.ListBox1->setCurrentRow(int(window.operatorIds().indexOf(first)));
    QVERIFY(window.isTicked(2, 2));
    window.btnDelete->click(); // no question asked
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(db.scalar("select count(*) from password where bh=:b", {{"b", first}}).toInt(), 0);
    QVERIFY(grantsOf(db, first).isEmpty());
    QCOMPARE(grantsOf(db, second), (QList<QPoint>{{3, 1}}));
    QVERIFY(!window.operatorIds().contains(first));
    // The selection moves to the first row and the tree shows that operator's grants, so (3,1) is
    // ticked only if it is the second one.
    QCOMPARE(window.ListBox1->currentRow(), 0);
    QCOMPARE(window.isTicked(3, 1), window.selectedOperator() == second);
}

// One administrator saves an operator's rights while another deletes the operator; a third
// connection holds the company row, so both wait for it. They follow each other: no grant
// outlives its operator.
void TestRights::saveAndDeleteFollowEachOther()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    const int first = addOperator(db, "甲", {{1, 0}});
    // waiting confirms first the save and then both connections are blocked before the hold is
    // released.
    const LockWatch watch(*db.server);
    const auto holder = db.server->connect();
    holder->begin();
    // The no-op update takes the company row's lock inside holder's open transaction without
    // changing data.
    holder->exec(QStringLiteral("update gs_tz set gsbh=gsbh"));
    QString refused;
    // Each thread opens its own connection; none is shared between threads.
    std::thread save([&] {
        const auto connection = db.server->connect();
        RightsSave s;
        s.companyId = db.data->companySettings().CompanyId;
        s.userNo = first;
        s.grants = {{5, 5}};
        // Each inside the transaction of its save, as the rights window runs it.
        try {
            Transaction transaction(*connection);
            RightsAdmin(*connection).save(s);
            transaction.commit();
        } catch (const RemoteError &e) {
            refused = e.message();
        }
    });
    // The delete starts only after the save is seen waiting, so the save queues first.
    const bool saveWaits = watch.waiting(1);
    std::thread remove([&] {
        const auto connection = db.server->connect();
        Transaction transaction(*connection);
        RightsAdmin(*connection).deleteOperator(first);
        transaction.commit();
    });
    const bool bothWait = watch.waiting(2);
    // Releasing the hold lets the two waiting transactions run one after the other.
    releaseHold(*holder);
    save.join();
    remove.join();
    const int orphans = count(db, "select count(*) from user_grant g where not exists "
                                  "(select 1 from password p where p.bh=g.user_no)");
    // Printed before the checks, so the count is visible even when they fail.
    qInfo("grants without their operator: %d", orphans);
    // Every check comes after both joins: a check that returned with a joinable std::thread would
    // end the process through std::terminate.
    QVERIFY(saveWaits && bothWait);
    QCOMPARE(orphans, 0);
    QCOMPARE(count(db, "select count(*) from password where name='甲'"), 0);
    // Either the save committed first and the delete then removed its grants, or it ran after the
    // delete and was refused with that message.
    QVERIFY(refused.isEmpty() || refused == RightsAdmin::deletedOperatorMessage());
}

void TestRights::failedSaveChangesNothing()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    const int bh = addOperator(db, "丙", {{1, 0}});
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    window.ListBox1->setCurrentRow(int(window.operatorIds().indexOf(bh)));
    // Button 1 of each group sets the bill and contract edit rights to 1, as the second save below
    // shows.
    window.RadioGroup1->button(1)->setChecked(true);
    window.RadioGroup2->button(1)->setChecked(true);
    // One new grant too, so a kept or lost change shows in user_grant.
    window.setTicked(2, 3, true);
    window.cbWarehouse->setCurrentIndex(0);

    // The first statement (the edit rights) runs; the second (clearing the grants) fails.
    db.rado().exec("alter table user_grant rename to user_grant_away");
    QVERIFY(!window.SaveRights());
    // Renamed back at once, so the checks below and the second save can read user_grant.
    db.rado().exec("alter table user_grant_away rename to user_grant");
    // The failed save rolled back and left no transaction open.
    QVERIFY(!db.data->RADO().inTransaction());
    QVERIFY(boxes.texts.last().startsWith(TFormGxgl::saveFailedMessage()));
    // Nothing of the first statement survives: the stored edit rights and the in-memory copies are
    // still 0.
    QCOMPARE(db.scalar("select djgx from gs_tz").toInt(), 0);
    QCOMPARE(db.scalar("select htgx from gs_tz").toInt(), 0);
    QCOMPARE(db.data->companySettings().BillEditRight, 0);
    QCOMPARE(db.data->companySettings().ContractEditRight, 0);
    QCOMPARE(grantsOf(db, bh), (QList<QPoint>{{1, 0}}));
    // The warehouse chosen in the window was not written either; the operator keeps -1.
    QCOMPARE(db.scalar("select ck_bh from password where bh=:b", {{"b", bh}}).toInt(), -1);

    // Saved again once the table is back, the edit rights change in the running program too.
    QVERIFY(window.SaveRights());
    QCOMPARE(db.data->companySettings().BillEditRight, 1);
    QCOMPARE(db.data->companySettings().ContractEditRight, 1);
    QCOMPARE(db.scalar("select djgx from gs_tz").toInt(), 1);
    // The tree still held the unsaved tick, so the retry writes it.
    QCOMPARE(grantsOf(db, bh), (QList<QPoint>{{1, 0}, {2, 3}}));
}

void TestRights::staleGrantDeletesNothing()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    // The window reports two of these three grants as stale; after the save only (1,0) is left, so
    // (12,0) and (2,40) are the stale ones.
    const int stale = addOperator(db, "丁", {{1, 0}, {12, 0}, {2, 40}});
    const int other = addOperator(db, "戊", {{4, 1}});
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    window.ListBox1->setCurrentRow(int(window.operatorIds().indexOf(stale)));
    // Opening the operator reports the stale rows with their count but deletes nothing: all four
    // rows remain.
    QCOMPARE(boxes.texts, QStringList{TFormGxgl::staleGrantsMessage(2)});
    QVERIFY(window.isTicked(1, 0));
    QCOMPARE(count(db, "select count(*) from user_grant"), 4);
    // Stale rows do not disable saving.
    QVERIFY(window.btnSave.first()->isEnabled());

    // Saving that operator drops its stale rows only.
    QVERIFY(window.SaveRights());
    QCOMPARE(grantsOf(db, stale), (QList<QPoint>{{1, 0}}));
    // The other operator's rows are untouched by this save.
    QCOMPARE(grantsOf(db, other), (QList<QPoint>{{4, 1}}));
}

void TestRights::newPasswordIsNeverShown()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, true);
    prepareCompany(db);
    const int bh = addOperator(db, "己", {});
    // The hash before any change, to show that the refused attempt writes nothing.
    const QString oldHash =
        db.scalar("select pass from password where bh=:b", {{"b", bh}}).toString();
    ShownMessages boxes;
    TFormGxgl window(*db.data);
    window.ListBox1->setCurrentRow(int(window.operatorIds().indexOf(bh)));
    DialogAnswers answers;
    answers.password = "new-pw";
    answers.repeated = "other";
    window.btnPassword->click(); // the repeated password differs: nothing is written
    // The mismatch is reported with the same message checkEntry gives.
    QCOMPARE(boxes.texts.last(), RightsAdmin::passwordsDifferMessage());
    QCOMPARE(db.scalar("select pass from password where bh=:b", {{"b", bh}}).toString(), oldHash);
    // Back to a null repeated, so the same password is typed twice and the change goes through.
    answers.repeated = QString();
    window.btnPassword->click();
    QCOMPARE(answers.shownNames, (QStringList{"己", "己"}));
    QCOMPARE(answers.shownPasswords, (QStringList{"", ""})); // never loaded into the edits
    LoginDialogThrottle throttle(0, 0);
    LoginService login(*db.data, LoginSettings(), throttle);
    // The old password no longer works; only the new one does.
    QVERIFY(!login.loginOperator(bh, "pw"));
    QVERIFY(login.loginOperator(bh, "new-pw"));
}

void TestRights::ownPassword_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<bool>("changed");
    // Four cases per backend: a right and a wrong old password for the operator, and the same for
    // the administrator.
    for (TestServer::Backend b : TestServer::backends()) {
        const QString n = TestServer::backendName(b);
        // "pw" is the password addOperator gives every operator, so it is right for the operator
        // and refused for the administrator.
        QTest::newRow(qPrintable(n + "/operator right")) << b << false << "pw" << true;
        QTest::newRow(qPrintable(n + "/operator wrong")) << b << false << "wub" << false;
        QTest::newRow(qPrintable(n + "/administrator unset")) << b << true << "wub" << true;
        QTest::newRow(qPrintable(n + "/administrator wrong")) << b << true << "pw" << false;
    }
}

void TestRights::ownPassword()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(bool, administrator);
    QFETCH(QString, oldPassword);
    QFETCH(bool, changed);
    ConnectedData db(backend, true);
    const int bh = addOperator(db, "庚", {});
    // User 0 loads the administrator into the dialog; otherwise the new operator is loaded.
    const int user = administrator ? 0 : bh;
    // Reads both stored passwords, the administrator's from gs_tz and the operator's from
    // password, so a change to one can be checked against the other.
    auto stored = [&] {
        return std::pair(db.scalar("select pass from gs_tz"),
                         db.scalar("select pass from password where bh=:b", {{"b", bh}}));
    };
    const auto before = stored();
    ShownMessages boxes;
    TFormAppend_user dialog(*db.data, TFormAppend_user::Mode::OwnPassword, LoginSettings());
    dialog.LoadUser(user);
    // In this mode the first edit asks for the old password and masks it.
    QCOMPARE(dialog.Label1->text(), QStringLiteral("原密码"));
    QCOMPARE(dialog.Edit1->echoMode(), QLineEdit::Password);
    dialog.Edit1->setText(oldPassword);
    dialog.Edit2->setText("fresh");
    dialog.Edit3->setText("fresh");
    dialog.Button1->click();
    // The dialog is accepted only when the old password matches and the new one was stored.
    QCOMPARE(dialog.result() == QDialog::Accepted, changed);
    // Whether the change went through or not, no transaction is left open.
    QVERIFY(!db.data->RADO().inTransaction());
    if (!changed) {
        QCOMPARE(boxes.texts, QStringList{RightsAdmin::wrongOldPasswordMessage()});
        QCOMPARE(stored(), before); // both stored passwords untouched
        return;
    }
    LoginDialogThrottle throttle(0, 0);
    LoginService login(*db.data, LoginSettings(), throttle);
    if (administrator) {
        // The administrator's new password replaces the old one, and the operator's row is
        // untouched.
        QVERIFY(!login.loginAdministrator(oldPassword));
        QVERIFY(login.loginAdministrator("fresh"));
        QCOMPARE(stored().second, before.second);
    } else {
        QVERIFY(login.loginOperator(bh, "fresh"));
        // Changing an operator's password leaves the administrator's in gs_tz alone.
        QCOMPARE(stored().first, before.first);
    }
}

QINTRA_TEST(TestRights)
#include "tst_rights.moc"
