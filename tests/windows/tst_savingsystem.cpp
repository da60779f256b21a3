#include "adminprogram.h"
#include "appconfig.h"
#include "commitbreak.h"
#include "everywindow.h"
#include "finalsettlement.h"
#include "heldcommits.h"
#include "inifile.h"
#include "loginservice.h"
#include "losswindows.h"
#include "menuwindows.h"
#include "popups.h"
#include "rightsadmin.h"
#include "rightswindow.h"
#include "settingsdialog.h"
#include "settledcontractswindow.h"
#include "testregistry.h"
#include "tmain.h"
#include "warehouselookup.h"
#include "writingwindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

// The windows that write the company's operators, rights and settings, or undo a settlement,
// and the reports that write as they read (the loss lists' unit names), each pressed as the
// operator presses it: after a lost answer the operator hears the operation may not be done,
// and pressing again stores what the window then holds, once, whatever another administrator
// did meanwhile, and says so; with the server away the operator hears the failure and why, and
// nothing is stored. The rows are the registry's lists of these windows, so a window added to
// them without a driver here fails a row of its own.

namespace
{

// The contract the demonstration company closed by its final settlement.
constexpr int SettledContract = 6;

// One case of a row: the administrator's program on the backend's server, through a relay
// that goes away on demand when the server is to be away, and the main window for the
// dialogs it runs.
class SystemCase
{
public:
    SystemCase(HoldingSite &site, const CommitHolds &holds, Meanwhile meanwhile)
        : meanwhile(meanwhile), m_site(site), m_holds(holds)
    {
        if (meanwhile == Meanwhile::ServerAway)
            m_relay = std::make_unique<CommitBreak>(site.server->options(),
                                                    CommitBreak::When::BeforeServerGotIt);
        m_program =
            std::make_unique<Program>(m_relay ? m_relay->options() : site.server->options());
        registerEveryWindow(*m_program);
    }
    ~SystemCase()
    {
        ModalRun::setRunner({});
        m_main.reset();
    }

    const Meanwhile meanwhile;
    QString windowClass; // the row's window
    ShownMessages boxes;

    Program &program() { return *m_program; }
    RemoteConnection &counter() { return *m_site.counter; }
    const CommitHolds &holds() const { return m_holds; }
    ConnectionOptions serverOptions() const { return m_site.server->options(); }
    // Whether the first press loses its answer.
    bool lost() const
    {
        return meanwhile != Meanwhile::ServerAway && meanwhile != Meanwhile::HangsOnDeleted;
    }
    // The next commit held past the server's wait, or the server gone: whichever the case
    // takes for the operator's first press.
    bool beforeFirstPress()
    {
        if (!lost()) {
            m_relay.reset();
            return true;
        }
        boxes.texts.clear();
        return m_holds.holdNextCommit();
    }
    // What the operator heard on the first press: "may not be done", or the failure and why.
    bool toldFirst(const QString &failure)
    {
        const QStringList told = boxes.texts;
        boxes.texts.clear();
        qInfo("first told %s", qPrintable(told.join(u'|')));
        if (lost())
            return told == QStringList{RemoteConnection::mayNotBeDoneMessage()};
        return told.size() == 1 && told[0].startsWith(failure) &&
               told[0].contains(serverAwayReason);
    }
    // A modal command of the menu, as the main window runs it, with `drive` in place of the
    // operator in its dialog.
    void runCommand(const QString &windowClass, const std::function<int(QDialog &)> &drive)
    {
        if (!m_main)
            m_main = std::make_unique<Tmain>(*m_program, m_folder.path());
        ModalRun::setRunner(drive);
        const MenuTable &menu = MenuTable::instance();
        for (int i : menu.commands())
            if (menu.entry(i).windowClass == windowClass) {
                m_main->RunCommand(menu.entry(i).id);
                break;
            }
        ModalRun::setRunner({});
    }
    QString programFolder() const { return m_folder.path(); }

private:
    HoldingSite &m_site;
    const CommitHolds &m_holds;
    std::unique_ptr<CommitBreak> m_relay;
    std::unique_ptr<Program> m_program;
    QTemporaryDir m_folder;
    std::unique_ptr<Tmain> m_main;
};

QStringList column(RemoteConnection &rado, const QString &sql, const SqlParams &params = {})
{
    QStringList texts;
    for (const QVariantList &row : rado.query(sql, params).rows)
        texts << fieldvalue::toText(row.value(0)).trimmed();
    return texts;
}

QString pairText(int x, int y)
{
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

QStringList storedGrants(RemoteConnection &rado, int bh)
{
    QStringList grants;
    for (const QVariantList &row :
         rado.query(QStringLiteral("select x,y from user_grant where user_no=:u order by x,y"),
                    {{"u", bh}})
             .rows)
        grants << pairText(int(fieldvalue::toInteger(row.value(0))),
                           int(fieldvalue::toInteger(row.value(1))));
    return grants;
}

QStringList shownGrants(const TFormGxgl &window)
{
    QStringList grants;
    for (const MenuGrant &g : window.tickedGrants())
        grants << pairText(g.x, g.y);
    std::sort(grants.begin(), grants.end(), [](const QString &a, const QString &b) {
        const auto key = [](const QString &t) {
            return std::pair(t.section(u',', 0, 0).toInt(), t.section(u',', 1, 1).toInt());
        };
        return key(a) < key(b);
    });
    return grants;
}

const MenuEntry &command(const char *windowClass)
{
    return *MenuTable::instance().find(QString::fromLatin1(windowClass));
}

int serial = 0;
QString uniqueName(const char *head)
{
    return QString::fromUtf8(head) + QString::number(++serial);
}

// An operator another administrator added, with the starting commands, for a case to work on.
int newOperator(RemoteConnection &counter, const QString &password = QStringLiteral("pw0"))
{
    return RightsAdmin(counter).addOperator(uniqueName("op"), NewPassword(password));
}

// The rights window with operator `bh` picked, as the operator picks it in the list.
std::unique_ptr<TFormGxgl> rightsWindow(SystemCase &c, int bh)
{
    std::unique_ptr<QWidget> window = openWindow(QStringLiteral("TFormGxgl"), c.program());
    auto *rights = qobject_cast<TFormGxgl *>(window.get());
    if (!rights)
        return nullptr;
    window.release();
    if (bh > 0)
        rights->ListBox1->setCurrentRow(int(rights->operatorIds().indexOf(bh)));
    return std::unique_ptr<TFormGxgl>(rights);
}

// "保存权限" of an operator's grants and the company's edit rights: ticked, lost, then saved
// again as the case says; stored as the window shows them, with "保存成功！", or refused by
// name for an operator deleted meanwhile.
void rightsSaved(SystemCase &c)
{
    const int bh = newOperator(c.counter());
    if (c.meanwhile == Meanwhile::HangsOnDeleted)
        c.counter().exec(QStringLiteral("insert into ck(ckbh,ckmc,status) values(:b,:m,'正常')"),
                         {{"b", uniqueName("CK")}, {"m", uniqueName("临时仓库")}});
    const qint64 warehouse =
        integer(c.counter(), QStringLiteral("select max(ck_bh) from ck where status='正常'"));
    const std::unique_ptr<TFormGxgl> window = rightsWindow(c, bh);
    QVERIFY(window);
    QCOMPARE(window->selectedOperator(), bh);
    const QStringList before = storedGrants(c.counter(), bh);
    const auto binding = [&] {
        return column(c.counter(), QStringLiteral("select ck_bh from password where bh=:u"),
                      {{"u", bh}});
    };
    const QStringList boundBefore = binding();
    const MenuEntry &first = command("TFormkhmx");
    const MenuEntry &second = command("TFormGxgl");
    window->setTicked(first.x, first.y, true);
    const int billRight = window->RadioGroup1->checkedId() == 1 ? 0 : 1;
    window->RadioGroup1->button(billRight)->setChecked(true);
    window->cbWarehouse->setCurrentIndex(window->cbWarehouse->findData(int(warehouse)));
    QVERIFY(window->cbWarehouse->currentIndex() >= 0);
    if (c.meanwhile == Meanwhile::HangsOnDeleted) {
        // Another administrator deletes the warehouse the window binds the operator to.
        c.counter().exec(QStringLiteral("delete from ck where ck_bh=:w"), {{"w", warehouse}});
        window->btnSave.first()->click();
        qInfo("told %s", qPrintable(c.boxes.texts.join(u'|')));
        QCOMPARE(c.boxes.texts, QStringList{TFormGxgl::saveFailedMessage() +
                                            RightsAdmin::deletedWarehouseMessage()});
        QCOMPARE(storedGrants(c.counter(), bh), before);
        QCOMPARE(binding(), boundBefore);
        return;
    }
    QVERIFY(c.beforeFirstPress());
    window->btnSave.first()->click();
    QVERIFY(c.toldFirst(TFormGxgl::saveFailedMessage()));
    if (!c.lost()) {
        QCOMPARE(storedGrants(c.counter(), bh), before);
        QCOMPARE(c.program().companySettings().BillEditRight, 1 - billRight);
        return;
    }
    const QString firstGrant = pairText(first.x, first.y);
    QVERIFY(c.holds().letGo([&] { return storedGrants(c.counter(), bh).contains(firstGrant); }));
    QString refusal;
    if (c.meanwhile == Meanwhile::Changed) {
        window->setTicked(second.x, second.y, true);
    } else if (c.meanwhile == Meanwhile::EditedElsewhere) {
        c.counter().exec(QStringLiteral("delete from user_grant where user_no=:u"), {{"u", bh}});
        c.counter().exec(QStringLiteral("insert into user_grant(user_no,x,y) values(:u,:x,:y)"),
                         {{"u", bh}, {"x", second.x}, {"y", second.y}});
        c.counter().exec(QStringLiteral("update gs_tz set djgx=:d"), {{"d", 1 - billRight}});
    } else if (c.meanwhile == Meanwhile::DeletedElsewhere) {
        RightsAdmin(c.counter()).deleteOperator(bh);
        refusal = TFormGxgl::saveFailedMessage() + RightsAdmin::deletedOperatorMessage();
    }
    window->btnSave.first()->click();
    qInfo("then told %s; stored %s; window %s", qPrintable(c.boxes.texts.join(u'|')),
          qPrintable(storedGrants(c.counter(), bh).join(u' ')),
          qPrintable(shownGrants(*window).join(u' ')));
    if (!refusal.isEmpty()) {
        QCOMPARE(c.boxes.texts, QStringList{refusal});
        QCOMPARE(storedGrants(c.counter(), bh), QStringList());
        return;
    }
    QCOMPARE(c.boxes.texts, QStringList{savedText()});
    QCOMPARE(storedGrants(c.counter(), bh), shownGrants(*window));
    QCOMPARE(binding(), QStringList{QString::number(warehouse)});
    QCOMPARE(integer(c.counter(), QStringLiteral("select djgx from gs_tz")), qint64(billRight));
    QCOMPARE(c.program().companySettings().BillEditRight, billRight);
}

// "添加用户" opens the operator dialog: "确认" lost, then pressed again with the name kept or
// corrected; one operator is stored under the name the dialog holds, and the list shows it
// once, picked. With the server away the dialog says why and stays, and no operator is stored.
void operatorAdded(SystemCase &c)
{
    const std::unique_ptr<TFormGxgl> window = rightsWindow(c, 0);
    QVERIFY(window);
    const qint64 before =
        integer(c.counter(), QStringLiteral("select coalesce(max(bh),0) from password"));
    const auto added = [&] {
        return column(c.counter(), QStringLiteral("select name from password where bh>:b"),
                      {{"b", before}});
    };
    const QString first = uniqueName("新员");
    const QString then = c.meanwhile == Meanwhile::Changed ? uniqueName("新员") : first;
    NewOperatorTries tries;
    bool toldWhy = false;
    int result = -1;
    int keptId = -1;
    ModalRun::setRunner([&](QDialog &d) {
        auto *dialog = qobject_cast<TFormAppend_user *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        if (c.lost()) {
            const auto elsewhere = [&] {
                const SqlParams since{{"b", before}, {"n", uniqueName("别处")}};
                if (c.meanwhile == Meanwhile::EditedElsewhere)
                    c.counter().exec(QStringLiteral("update password set name=:n where bh>:b"),
                                     since);
                else if (c.meanwhile == Meanwhile::DeletedElsewhere)
                    RightsAdmin(c.counter())
                        .deleteOperator(int(
                            integer(c.counter(), QStringLiteral("select max(bh) from password"))));
            };
            tries = confirmNewOperatorTwice(
                *dialog, c.holds(), c.boxes, first, then, [&] { return !added().isEmpty(); },
                elsewhere);
        } else {
            dialog->Edit1->setText(first);
            dialog->Edit2->setText(QStringLiteral("pw1"));
            dialog->Edit3->setText(QStringLiteral("pw1"));
            c.beforeFirstPress();
            dialog->Button1->click();
            toldWhy = c.toldFirst(QStringLiteral("保存用户失败！\n"));
        }
        result = dialog->result();
        keptId = dialog->userId();
        return result;
    });
    window->btnAdd->click();
    ModalRun::setRunner({});
    qInfo("told %s, then %s; stored %s", qPrintable(tries.firstTold.join(u'|')),
          qPrintable(tries.thenTold.join(u'|')), qPrintable(added().join(u'|')));
    if (!c.lost()) {
        QVERIFY(toldWhy);
        QVERIFY(result != QDialog::Accepted);
        QCOMPARE(keptId, 0);
        QCOMPARE(added(), QStringList());
        return;
    }
    QCOMPARE(tries.firstTold, QStringList{RemoteConnection::mayNotBeDoneMessage()});
    QCOMPARE(tries.thenTold, QStringList());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(added(), QStringList{then});
    const int bh = int(integer(c.counter(), QStringLiteral("select max(bh) from password")));
    QCOMPARE(keptId, bh);
    QCOMPARE(window->selectedOperator(), bh);
    QCOMPARE(window->ListBox1->findItems(then, Qt::MatchExactly).size(), 1);
}

// "删除用户" lost, then pressed again: the operator is gone with every grant, once, and the list
// no longer shows it. With the server away the operator hears why and stays.
void operatorDeleted(SystemCase &c)
{
    const int bh = newOperator(c.counter());
    const std::unique_ptr<TFormGxgl> window = rightsWindow(c, bh);
    QVERIFY(window);
    QCOMPARE(window->selectedOperator(), bh);
    const auto stored = [&] {
        return integer(c.counter(), QStringLiteral("select count(*) from password where bh=:u"),
                       {{"u", bh}});
    };
    QVERIFY(c.beforeFirstPress());
    window->btnDelete->click();
    QVERIFY(c.toldFirst(QStringLiteral("删除用户失败！\n")));
    if (!c.lost()) {
        QCOMPARE(stored(), qint64(1));
        QVERIFY(window->operatorIds().contains(bh));
        return;
    }
    QVERIFY(c.holds().letGo([&] { return stored() == 0; }));
    QCOMPARE(window->selectedOperator(), bh);
    window->btnDelete->click();
    qInfo("then told %s", qPrintable(c.boxes.texts.join(u'|')));
    QCOMPARE(c.boxes.texts, QStringList());
    QVERIFY(!window->operatorIds().contains(bh));
    QCOMPARE(storedGrants(c.counter(), bh), QStringList());
}

// "套帐资料设置"'s "保存" lost, then pressed again: the company row holds what the dialog shows,
// with "保存成功！", and the dialog closes as saved; with the server away it says why and stays,
// and the row keeps what it held.
void settingsSaved(SystemCase &c)
{
    const QString phone = QStringLiteral("select gsdh from gs_tz");
    const QString before = column(c.counter(), phone).value(0);
    const QString first = uniqueName("025-");
    QString expected = first;
    int result = -1;
    bool toldWhy = false;
    QStringList thenTold;
    CompanySettingValues shown, stored;
    c.runCommand(QStringLiteral("TFormXtsz"), [&](QDialog &d) {
        auto *dialog = qobject_cast<TFormXtsz *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->lineEdit(QStringLiteral("gsdh"))->setText(first);
        dialog->CheckBox1->toggle();
        c.beforeFirstPress();
        dialog->btnSave->click();
        toldWhy = c.toldFirst(TFormXtsz::saveFailedMessage(QString()));
        if (c.lost() &&
            c.holds().letGo([&] { return column(c.counter(), phone).value(0) == first; })) {
            if (c.meanwhile == Meanwhile::Changed) {
                expected = uniqueName("025-");
                dialog->lineEdit(QStringLiteral("gsdh"))->setText(expected);
            } else if (c.meanwhile == Meanwhile::EditedElsewhere) {
                c.counter().exec(QStringLiteral("update gs_tz set gsdh=:p,gsmc=:m"),
                                 {{"p", uniqueName("别处")}, {"m", QStringLiteral("别处公司")}});
            }
            dialog->btnSave->click();
            thenTold = c.boxes.texts;
            shown = dialog->values();
            stored = CompanySettingsEditor(c.program(), c.programFolder()).load();
        }
        result = dialog->result();
        return result;
    });
    qInfo("then told %s; stored %s", qPrintable(thenTold.join(u'|')),
          qPrintable(column(c.counter(), phone).value(0)));
    QVERIFY(toldWhy);
    if (!c.lost()) {
        QVERIFY(result != 6);
        QCOMPARE(column(c.counter(), phone).value(0), before);
        return;
    }
    QCOMPARE(thenTold, QStringList{savedText()});
    QCOMPARE(result, 6);
    QCOMPARE(column(c.counter(), phone).value(0), expected);
    QCOMPARE(stored.texts, shown.texts);
    QCOMPARE(stored.choices, shown.choices);
    QCOMPARE(stored.raiseStartRule, shown.raiseStartRule);
    QCOMPARE(stored.deductRentOnExcessReturn, shown.deductRentOnExcessReturn);
    QCOMPARE(c.program().companySettings().CompanyPhone.trimmed(), expected);
}

// "套帐资料设置"'s "保存" lost, then "取消": the program shows what the company row holds, and
// Config.dat's dqzf goes with the save the row shows stored; with the server away nothing of
// the dialog is kept anywhere.
void settingsCancelled(SystemCase &c)
{
    const QString phone = QStringLiteral("select gsdh from gs_tz");
    const QString before = column(c.counter(), phone).value(0);
    const QString first = uniqueName("025-");
    const int deductBefore = c.program().companySettings().DeductRentOnExcessReturn;
    bool toldWhy = false;
    bool storedMeanwhile = false;
    int result = -1;
    c.runCommand(QStringLiteral("TFormXtsz"), [&](QDialog &d) {
        auto *dialog = qobject_cast<TFormXtsz *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->lineEdit(QStringLiteral("gsdh"))->setText(first);
        dialog->CheckBox1->setChecked(deductBefore == 0);
        c.beforeFirstPress();
        dialog->btnSave->click();
        toldWhy = c.toldFirst(TFormXtsz::saveFailedMessage(QString()));
        storedMeanwhile = c.lost() && c.holds().letGo([&] {
            return column(c.counter(), phone).value(0) == first;
        });
        dialog->btnCancel->click();
        result = dialog->result();
        return result;
    });
    QVERIFY(toldWhy);
    QCOMPARE(storedMeanwhile, c.lost());
    QCOMPARE(result, 7);
    const QString expected = c.lost() ? first : before;
    const int deduct = c.lost() ? 1 - deductBefore : deductBefore;
    QCOMPARE(column(c.counter(), phone).value(0), expected);
    QCOMPARE(c.program().companySettings().CompanyPhone.trimmed(), expected);
    QCOMPARE(c.program().companySettings().DeductRentOnExcessReturn, deduct);
    const IniFile config(QDir(c.programFolder()).filePath(AppConfig::fileName()));
    QCOMPARE(config.readInteger(u"DataBase", u"dqzf", 0), deduct);
}

// "修改密码" of the logged-in operator lost, then "确认" again with the new password kept or
// changed: the stored password is the one typed last, and logging in with it works. A password
// the administrator set meanwhile stays, the old one refused as wrong; an operator deleted
// meanwhile is told as deleted. With the server away the dialog says why and the old password
// still logs in.
void ownPassword(SystemCase &c)
{
    const QString name = uniqueName("op");
    const int bh = RightsAdmin(c.counter()).addOperator(name, NewPassword(QStringLiteral("old0")));
    QString refusal;
    LoginDialogThrottle throttle(0, 0);
    const auto logsIn = [&](const QString &password) {
        Program fresh(c.serverOptions());
        return LoginService(fresh, LoginSettings::read(c.programFolder()), throttle)
            .loginOperator(bh, password);
    };
    QVERIFY(LoginService(c.program(), LoginSettings::read(c.programFolder()), throttle)
                .loginOperator(bh, QStringLiteral("old0")));
    const auto storedPass = [&] {
        return column(c.counter(), QStringLiteral("select pass from password where bh=:u"),
                      {{"u", bh}})
            .value(0);
    };
    const QString before = storedPass();
    QString expected = QStringLiteral("new1");
    bool toldWhy = false;
    QStringList thenTold;
    int result = -1;
    c.runCommand(QStringLiteral("TFormAppend_user"), [&](QDialog &d) {
        auto *dialog = qobject_cast<TFormAppend_user *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Edit1->setText(QStringLiteral("old0"));
        dialog->Edit2->setText(expected);
        dialog->Edit3->setText(expected);
        c.beforeFirstPress();
        dialog->Button1->click();
        toldWhy = c.toldFirst(QStringLiteral("修改密码失败！\n"));
        if (c.lost() && c.holds().letGo([&] { return storedPass() != before; })) {
            if (c.meanwhile == Meanwhile::Changed) {
                expected = QStringLiteral("new2");
                dialog->Edit2->setText(expected);
                dialog->Edit3->setText(expected);
            } else if (c.meanwhile == Meanwhile::EditedElsewhere) {
                // The administrator gives the operator a password of his own meanwhile.
                expected = QStringLiteral("admin9");
                RightsAdmin(c.counter()).rewriteOperator(bh, name, NewPassword(expected));
                refusal = RightsAdmin::wrongOldPasswordMessage();
            } else if (c.meanwhile == Meanwhile::DeletedElsewhere) {
                RightsAdmin(c.counter()).deleteOperator(bh);
                // Told as a failed change, unlike a wrong old password, which is the dialog's
                // own check of what the operator typed.
                refusal =
                    QStringLiteral("修改密码失败！\n") + RightsAdmin::deletedOperatorMessage();
            }
            dialog->Button1->click();
            thenTold = c.boxes.texts;
        }
        result = dialog->result();
        return result;
    });
    qInfo("then told %s", qPrintable(thenTold.join(u'|')));
    QVERIFY(toldWhy);
    if (!c.lost()) {
        QVERIFY(result != QDialog::Accepted);
        QCOMPARE(storedPass(), before);
        QVERIFY(logsIn(QStringLiteral("old0")));
        return;
    }
    if (!refusal.isEmpty()) {
        QCOMPARE(thenTold, QStringList{refusal});
        QVERIFY(result != QDialog::Accepted);
    } else {
        QCOMPARE(thenTold, QStringList());
        QCOMPARE(result, int(QDialog::Accepted));
    }
    QCOMPARE(logsIn(expected), c.meanwhile != Meanwhile::DeletedElsewhere);
    QVERIFY(!logsIn(QStringLiteral("old0")));
}

// The demonstration company's settled contract, settled as it was made: its statement, its
// closing receipt, and no mark of a delete.
void settleAgain(RemoteConnection &counter)
{
    const SqlParams contract{{"h", SettledContract}};
    counter.exec(
        QStringLiteral("update htkzb set zjs=1,jsfy=0,is_delete=0,js_rq=:d where ht_bh=:h"),
        {{"h", SettledContract}, {"d", QDate(2024, 8, 31)}});
    if (integer(counter, QStringLiteral("select count(*) from zjzqd where ht_bh=:h"), contract) ==
        0)
        counter.exec(QStringLiteral("insert into zjzqd(ht_bh,sn_no,sz,lb,clmc,strsl,dj,jh,hj) "
                                    "values(:h,0,'应收','租费','钢管租费','',0.012,0,0)"),
                     contract);
    if (integer(counter, QStringLiteral("select count(*) from jf where ht_bh=:h"), contract) == 0)
        counter.exec(QStringLiteral("insert into jf(bzh,ht_bh,jfrq,szfs,fy_lx,sffs,fy,qr,kpr,bz) "
                                    "values('7777777',:h,:d,1,1,1,0,0,'张伟','支付所有费用')"),
                     {{"h", SettledContract}, {"d", QDate(2024, 8, 31)}});
}

// What is stored of the settled contract: settled, its statement's lines, its closing
// receipts, deleted.
QString settlementState(RemoteConnection &counter)
{
    const SqlParams contract{{"h", SettledContract}};
    return QStringLiteral("zjs %1 lines %2 receipts %3 deleted %4")
        .arg(integer(counter, QStringLiteral("select zjs from htkzb where ht_bh=:h"), contract))
        .arg(
            integer(counter, QStringLiteral("select count(*) from zjzqd where ht_bh=:h"), contract))
        .arg(integer(counter, QStringLiteral("select count(*) from jf where ht_bh=:h"), contract))
        .arg(integer(counter, QStringLiteral("select is_delete from htkzb where ht_bh=:h"),
                     contract));
}

const QString settled = QStringLiteral("zjs 1 lines 1 receipts 1 deleted 0");

bool listed(TFormkhmx &window)
{
    Query &list = window.qryhtjsqd1();
    if (!list.active())
        return false;
    for (list.first(); !list.eof(); list.next())
        if (list.fieldByName(QStringLiteral("ht_bh"))->asInteger() == SettledContract)
            return true;
    return false;
}

// What another operator does to the settled contract while the list shows it.
void undoElsewhere(RemoteConnection &counter)
{
    for (const BoundStatement &s : finalsettlement::cancel(SettledContract))
        counter.exec(s.sql, s.params);
}

void deleteElsewhere(RemoteConnection &counter)
{
    const BoundStatement s = finalsettlement::remove(SettledContract);
    counter.exec(s.sql, s.params);
}

// A press of "结清合同管理" on the settled contract (`done` and `failed` its words, `afterwards`
// what it leaves stored), lost and pressed again; or pressed once its settlement was undone or
// the contract deleted elsewhere, or with the server away. Done once, and a press that finds
// the contract no longer settled changes nothing and says so.
void settledContractChanged(SystemCase &c, QPushButton *TFormkhmx::*button, const QString &failed,
                            const QString &afterwards)
{
    settleAgain(c.counter());
    const std::unique_ptr<QWidget> opened = openWindow(QStringLiteral("TFormkhmx"), c.program());
    auto *window = qobject_cast<TFormkhmx *>(opened.get());
    QVERIFY(window);
    QVERIFY(listed(*window));
    QString expected = afterwards;
    QString told = finalsettlement::notSettledAnyMore();
    if (c.meanwhile == Meanwhile::DeletedElsewhere) {
        undoElsewhere(c.counter());
        expected = settlementState(c.counter());
    } else if (c.meanwhile == Meanwhile::HangsOnDeleted) {
        deleteElsewhere(c.counter());
        expected = settlementState(c.counter());
    } else {
        QVERIFY(c.beforeFirstPress());
        (window->*button)->click();
        QVERIFY(c.toldFirst(failed));
        if (!c.lost()) {
            QCOMPARE(settlementState(c.counter()), settled);
            QVERIFY(listed(*window));
            return;
        }
        QVERIFY(c.holds().letGo([&] { return settlementState(c.counter()) == afterwards; }));
        if (c.meanwhile == Meanwhile::EditedElsewhere) {
            // Another operator settles the contract again, on another day.
            settleAgain(c.counter());
            c.counter().exec(QStringLiteral("update htkzb set js_rq=:d where ht_bh=:h"),
                             {{"d", QDate(2024, 9, 30)}, {"h", SettledContract}});
            expected = settlementState(c.counter());
            told = finalsettlement::settledAnew();
        }
    }
    QVERIFY(listed(*window));
    (window->*button)->click();
    qInfo("then told %s; stored %s", qPrintable(c.boxes.texts.join(u'|')),
          qPrintable(settlementState(c.counter())));
    QCOMPARE(c.boxes.texts, QStringList{told});
    QCOMPARE(settlementState(c.counter()), expected);
}

void settlementUndone(SystemCase &c)
{
    settledContractChanged(c, &TFormkhmx::btnCancel, QStringLiteral("撤消失败！"),
                           QStringLiteral("zjs 0 lines 0 receipts 0 deleted 0"));
}

void settledContractDeleted(SystemCase &c)
{
    settledContractChanged(c, &TFormkhmx::btnDelete, QStringLiteral("删除失败！"),
                           QStringLiteral("zjs 1 lines 1 receipts 1 deleted 1"));
}

// The loss prices' unit names as stored, and as their units are named now.
QString unitNames(RemoteConnection &counter)
{
    return column(counter, QStringLiteral("select coalesce(dw,'') from xlbz order by bh"))
        .join(u'|');
}

QString currentUnitNames(RemoteConnection &counter)
{
    return column(counter, QStringLiteral("select coalesce((select dwmc from dw where "
                                          "dw.bh=xlbz.dw_bh),'') from xlbz order by bh"))
        .join(u'|');
}

// "统计" of a loss list, which first gives the loss prices the names their units bear: lost,
// then pressed again, the prices name their units as named then (another operator renamed one
// meanwhile) and the list is read; with the server away the operator hears why, nothing is
// written and nothing read.
void lossListRun(SystemCase &c)
{
    const qint64 standard =
        integer(c.counter(), QStringLiteral("select min(bh) from xlbz where dw_bh is not null"));
    QVERIFY(standard > 0);
    const qint64 unit = integer(c.counter(), QStringLiteral("select dw_bh from xlbz where bh=:b"),
                                {{"b", standard}});
    c.counter().exec(QStringLiteral("update xlbz set dw=:n where bh=:b"),
                     {{"n", uniqueName("旧名")}, {"b", standard}});
    const QString before = unitNames(c.counter());
    const std::unique_ptr<QWidget> opened = openWindow(c.windowClass, c.program());
    auto *window = qobject_cast<WarehouseLossWindow *>(opened.get());
    QVERIFY(window);
    window->WarehouseChoice->ListSource()->first();
    window->WarehouseChoice->SelectKeyValue(
        window->WarehouseChoice->ListSource()->fieldByName(QStringLiteral("ck_bh"))->value());
    if (window->ChargeTypeBox) {
        window->ChargeTypeBox->ListSource()->first();
        window->ChargeTypeBox->SelectKeyValue(
            window->ChargeTypeBox->ListSource()->fieldByName(QStringLiteral("bh"))->value());
    }
    QVERIFY(c.beforeFirstPress());
    // Pressed as the operator does: a failure the window does not catch reaches the
    // application, which tells it.
    QTest::mouseClick(window->RunButton, Qt::LeftButton);
    QVERIFY(c.toldFirst(QString()));
    if (!c.lost()) {
        QCOMPARE(unitNames(c.counter()), before);
        QVERIFY(!window->ListQuery().active());
        return;
    }
    QVERIFY(
        c.holds().letGo([&] { return unitNames(c.counter()) == currentUnitNames(c.counter()); }));
    if (c.meanwhile == Meanwhile::EditedElsewhere)
        c.counter().exec(QStringLiteral("update dw set dwmc=:n where bh=:u"),
                         {{"n", uniqueName("新名")}, {"u", unit}});
    QTest::mouseClick(window->RunButton, Qt::LeftButton);
    qInfo("then told %s; stored %s", qPrintable(c.boxes.texts.join(u'|')),
          qPrintable(unitNames(c.counter())));
    QCOMPARE(c.boxes.texts, QStringList());
    QCOMPARE(unitNames(c.counter()), currentUnitNames(c.counter()));
    QVERIFY(window->ListQuery().active());
}

// What a row presses, and the cases it is tried in.
struct Move {
    const char *name;
    QList<Meanwhile> cases;
    void (*drive)(SystemCase &);
};

const QList<Meanwhile> every{Meanwhile::Unchanged, Meanwhile::Changed, Meanwhile::EditedElsewhere,
                             Meanwhile::DeletedElsewhere, Meanwhile::ServerAway};

// The drivers of the windows of systemWritingWindows() and reportWritingWindows(), by window
// class: every report window that writes is a loss list.
const std::map<QString, QList<Move>> &systemDrivers()
{
    static const std::map<QString, QList<Move>> table = [] {
        std::map<QString, QList<Move>> drivers{
            {QStringLiteral("TFormGxgl"),
             {{"rights", every + QList<Meanwhile>{Meanwhile::HangsOnDeleted}, rightsSaved},
              {"new operator", every, operatorAdded},
              {"operator deleted",
               {Meanwhile::Unchanged, Meanwhile::ServerAway},
               operatorDeleted}}},
            {QStringLiteral("TFormXtsz"),
             {{"settings",
               {Meanwhile::Unchanged, Meanwhile::Changed, Meanwhile::EditedElsewhere,
                Meanwhile::ServerAway},
               settingsSaved},
              {"settings cancelled",
               {Meanwhile::Unchanged, Meanwhile::ServerAway},
               settingsCancelled}}},
            {QStringLiteral("TFormAppend_user"), {{"own password", every, ownPassword}}},
            {QStringLiteral("TFormkhmx"),
             {{"settlement undone",
               {Meanwhile::Unchanged, Meanwhile::EditedElsewhere, Meanwhile::DeletedElsewhere,
                Meanwhile::HangsOnDeleted, Meanwhile::ServerAway},
               settlementUndone},
              {"contract deleted",
               {Meanwhile::Unchanged, Meanwhile::DeletedElsewhere, Meanwhile::HangsOnDeleted,
                Meanwhile::ServerAway},
               settledContractDeleted}}},
        };
        for (const QString &windowClass : reportWritingWindows())
            drivers[windowClass] = {
                {"loss prices' units",
                 {Meanwhile::Unchanged, Meanwhile::EditedElsewhere, Meanwhile::ServerAway},
                 lossListRun}};
        return drivers;
    }();
    return table;
}

} // namespace

// The rows of one backend, so that the backends run side by side.
class TestSavingSystem : public QObject
{
    Q_OBJECT

public:
    explicit TestSavingSystem(TestServer::Backend backend) : m_backend(backend) {}

private slots:
    void initTestCase();
    void cleanupTestCase() { m_holds.reset(); }
    void init() { m_holds->disarm(); }

    void everyWritingSystemWindow_data();
    void everyWritingSystemWindow();

private:
    const TestServer::Backend m_backend;
    std::unique_ptr<CommitHolds> m_holds;
};

void TestSavingSystem::initTestCase()
{
    if (!TestServer::backends().contains(m_backend))
        QSKIP("this backend is not configured for the run");
    m_holds = std::make_unique<CommitHolds>();
    QVERIFY(m_holds->isValid());
    m_holds->site(m_backend);
}

void TestSavingSystem::everyWritingSystemWindow_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("move");
    QTest::addColumn<Meanwhile>("meanwhile");
    for (const QString &windowClass : systemWritingWindows() + reportWritingWindows()) {
        const auto driven = systemDrivers().find(windowClass);
        if (driven == systemDrivers().end()) {
            QTest::addRow("%s without a driver", qPrintable(windowClass))
                << windowClass << -1 << Meanwhile::Unchanged;
            continue;
        }
        for (int m = 0; m < driven->second.size(); ++m)
            for (Meanwhile meanwhile : driven->second[m].cases)
                QTest::addRow("%s %s %s", qPrintable(windowClass), driven->second[m].name,
                              nameOf(meanwhile))
                    << windowClass << m << meanwhile;
    }
}

void TestSavingSystem::everyWritingSystemWindow()
{
    QFETCH(QString, windowClass);
    QFETCH(int, move);
    QFETCH(Meanwhile, meanwhile);
    if (move < 0)
        QFAIL(qPrintable(windowClass + QStringLiteral(" writes and has no driver in this test")));
    SystemCase c(m_holds->site(m_backend), *m_holds, meanwhile);
    c.windowClass = windowClass;
    systemDrivers().at(windowClass)[move].drive(c);
}

class TestSavingSystemSqlite : public TestSavingSystem
{
    Q_OBJECT
public:
    TestSavingSystemSqlite() : TestSavingSystem(TestServer::Backend::Sqlite) {}
};

class TestSavingSystemPostgres : public TestSavingSystem
{
    Q_OBJECT
public:
    TestSavingSystemPostgres() : TestSavingSystem(TestServer::Backend::Postgres) {}
};

QINTRA_TEST(TestSavingSystemSqlite)
QINTRA_TEST(TestSavingSystemPostgres)
#include "tst_savingsystem.moc"
