/*
 * Drives the registered statement windows the way an operator would, either through a main window
 * or built directly on a fixture database, and checks what they show against a separate engine of
 * the same kind. engineRows, differences, sumOf and columnOf turn an engine run into rows and
 * compare them field by field with the window's table and grid footers. MainWindow hosts windows
 * with every menu right, and ModalCloser dismisses modal dialogs so blocking calls return. Many
 * tests follow one order: open the window, choose a contract and period, call Run, then inspect
 * messages, the table, the footers or the print button.
 */
#include "clock.h"
#include "companysettings.h"
#include "displayformat.h"
#include "field.h"
#include "fieldvalue.h"
#include "gbk.h"
#include "grid.h"
#include "menuregistry.h"
#include "menutable.h"
#include "printbutton.h"
#include "rentcases.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "statementregistration.h"
#include "testregistry.h"
#include "tmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace
{

// The texts the windows show, compared verbatim with what ShownMessages caught: the
// missing-contract text, the start-after-end text and the refused minimum-days text, as the tests
// below use them.
const QString kContractMessage = QStringLiteral("对不起，你没有输入合同编号！");
const QString kPeriodMessage = QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！");
const QString kMinDaysMessage = QStringLiteral("对不起，最小出租天数请输入正整数.");

// A value as the window table holds it: converted to the field's type, a text cut to its size.
QString asStored(const QVariant &value, const Field &field)
{
    // Text fields are cut by GBK byte count, not by characters, so a two-byte character uses two
    // of field.size(). Other types go through convert with the field's type and scale, so both
    // sides of a comparison pass through the same toText.
    if (field.type() == FieldType::Text)
        return gbk::truncateToBytes(fieldvalue::toText(value), field.size());
    return fieldvalue::toText(fieldvalue::convert(value, field.type(), field.scale()));
}

// The rows of an engine of the window's kind that the window never saw, for its contract and
// period, with the over-return option given.
QList<QVariantMap> engineRows(RemoteConnection &connection, const StatementWindowSpec &spec,
                              int ht_bh, const QDate &start, const QDate &end, int deduct = 0)
{
    // A fresh engine with default CompanySettings, so the window's own company settings cannot
    // reach the reference rows. The over-return option is applied only when the spec supplies
    // deductExcessReturns; otherwise the deduct argument is ignored.
    StatementEngineParts parts = spec.engine(connection, CompanySettings{});
    if (parts.deductExcessReturns)
        parts.deductExcessReturns(deduct);
    // Contract and both dates are set before Calculate, and CopyResultTo is read only after it;
    // the summary check in windows() repeats this same order.
    parts.engine->SetContract(ht_bh);
    parts.engine->SetStartDate(start);
    parts.engine->SetEndDate(end);
    parts.engine->Calculate();
    CopiedRows rows;
    parts.engine->CopyResultTo(rows);
    return rows.rows;
}

// Differences between the window table and the rows, "row field: table ≠ engine".
QStringList differences(WindowTable &table, const QList<QVariantMap> &rows)
{
    // A count mismatch returns a single entry, such as "3 rows ≠ 5", and skips the per-row pass,
    // because row indices would no longer line up.
    if (table.recordCount() != rows.size())
        return {QStringLiteral("%1 rows ≠ %2").arg(table.recordCount()).arg(rows.size())};
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) {
        // The scope moves the table to record i, so field->value() below reads row i rather than
        // whichever record was current.
        DataSet::RecordScope scope(table, i);
        for (auto it = rows[i].cbegin(); it != rows[i].cend(); ++it) {
            const Field *field = table.findField(it.key());
            // Engine keys with no matching table field are skipped. Table fields absent from an
            // engine row are never checked either, so only shared fields can differ.
            if (!field)
                continue;
            const QString shown = fieldvalue::toText(field->value());
            const QString expected = asStored(it.value(), *field);
            if (shown != expected)
                out << QStringLiteral("%1 %2: %3 ≠ %4").arg(i).arg(it.key(), shown, expected);
        }
    }
    // An empty list means every shared field of every row matched.
    return out;
}

// Adds up every key that equals field case-insensitively, so "JS_FY" and "js_fy" both count. A row
// without the field adds nothing, and the sum starts from a default-constructed Decimal.
Decimal sumOf(const QList<QVariantMap> &rows, const QString &field)
{
    Decimal sum;
    for (const QVariantMap &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                sum += fieldvalue::toDecimal(it.value());
    return sum;
}

// Linear search by exact, case-sensitive FieldName that returns the first match. It returns
// nullptr when no column shows the field, which the caller turns into a failed QVERIFY.
TQLColumn *columnOf(TQLDBGrid *grid, const QString &field)
{
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == field)
            return grid->Columns()[i];
    return nullptr;
}

// A main window over a data module with every right, the statement windows registered.
struct MainWindow {
    // Declared before main, so the folder exists when Tmain's constructor receives its path, and
    // it is removed only after main is destroyed.
    QTemporaryDir folder;
    Tmain main;
    // All rights are granted so RunCommand is never refused; commandWithoutRight withdraws them to
    // see the refusal.
    MainWindow(Tdata &data) : main(data, folder.path()) { main.SetAllMenuRights(true); }
    // Null when no child window is open or when the newest child's widget is not a
    // StatementWindow.
    StatementWindow *last() const
    {
        const QList<QMdiSubWindow *> children = main.childWindows();
        return children.isEmpty() ? nullptr
                                  : qobject_cast<StatementWindow *>(children.last()->widget());
    }
};

// Closes the modal dialog that comes up next, counting it.
struct ModalCloser {
    // Counts the dialogs rejected so far; tests compare it with 0 or 1 to learn whether a preview
    // or picker appeared.
    int closed = 0;
    QTimer timer;
    // Runs while the dialog is still the active modal widget, before reject, so it can inspect the
    // window's state during the preview.
    std::function<void()> whileOpen;
    ModalCloser()
    {
        // A 20 ms poll: a 60 ms wait gives about three chances to catch a dialog. The timer fires
        // inside a dialog's own event loop, so blocking calls such as Print or choose return once
        // it rejects.
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                if (whileOpen)
                    whileOpen();
                ++closed;
                dialog->reject();
            }
        });
        // The timer is never stopped, so every modal QDialog that appears while the closer lives
        // is rejected and counted, not only the first.
        timer.start();
    }
};

} // namespace

// The statement windows as the operator meets them: opened by their commands, "结算" over the
// fixture contract giving the engine's rows, footers and summary, and the checks and
// commands around it.
class TestStatementWindows : public QObject
{
    Q_OBJECT

private slots:
    // Registered once before any test, so MenuTable, statementWindow and WindowRegistry lookups
    // find every statement window.
    void initTestCase() { registerStatementWindows(); }
    // Clears a fixed clock after each test, so the May date of checksInTheirOrder cannot shift the
    // default periods of later tests.
    void cleanup() { Clock::setFixed({}); }

    void windows_data();
    void windows();
    // addBackendRows supplies the "backend" column fetched by these tests, one row per test server
    // backend.
    void startEqualsEnd_data() { addBackendRows(); }
    void startEqualsEnd();
    void checksInTheirOrder();
    void cancelledPickClearsTheContract();
    void typedNumberIsLookedUp_data();
    void typedNumberIsLookedUp();
    void printBeforeRunShowsNothing();
    void designForTheAdministratorOnly();
    void clickPrintsForEveryOperator();
    void serverErrorLeavesTheGridUpdating();
    void secondCommandLeavesTheOpenWindow();
    void commandWithoutRight();
    void navigationPopupOpensStatements();
    void minimumLeaseDays_data();
    void minimumLeaseDays();
    void minimumDaysCommandsReconfigure();
    void byNameWindowsShareTheOption_data() { addBackendRows(); }
    void byNameWindowsShareTheOption();
    void dailyAccumulationFollowsTheOption_data();
    void dailyAccumulationFollowsTheOption();
    void nettingPrintDisabledWhilePreviewing();
    void fifoBoundaryDayInBothHalves_data() { addBackendRows(); }
    void fifoBoundaryDayInBothHalves();
};

void TestStatementWindows::windows_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QString>("columns");
    // Column captions shared by windows with the same grid layout, joined with '|' in display
    // order, so one string compares the whole header.
    const QString ordinary = "发料日期|收料日期|材料名称|数量|租费标准|天数|租费";
    const QString settlement = "名称|规格|日期|数量|件数|日期|数量|件数|日租金|天数|金额|在租数量";
    const QString netting = "项目|日期|数量|单位|名称|日租金|天数|金额";
    const QString pairing = "材料名称|材料规格|日期|件数|日期|件数|日期|件数|数量|天数|单价|金额";
    struct Row {
        const char *command, *menuCaption, *caption, *bands;
        QString columns;
    };
    // An empty bands string means the grid has no bands; repeated captions such as 日期 are kept, so
    // order and count both matter.
    const Row rows[] = {
        {"TFormzfqdA", "普通租费结算单", "普通租费结算单", "", ordinary},
        {"TFormzfqdAA", "普通租费结算单（按日累计法）", "普通租费结算单（按日累计法）", "",
         ordinary},
        {"TFormzfqdh", "租费结算单（按规格结算）", "租费结算单（按规格结算）",
         "材  料|发料|收料|租金|累计", settlement},
        {"TFormZfqdE", "租费结算单（按日累计法A)", "租费对帐单（按日累计法A)", "租用|数量|租费",
         "材料名称|类型|收发日期|发料|收料|在租|天数|日租金|金额"},
        {"TFormzfqdF", "租费结算单（按日累计法B)", "租费对帐单（按日累计法B)",
         "租用|数量|租赁天数|租金", "材料名称|收发日期|发料|收料|在租|起|止|天数|日租金|金额"},
        {"TFormzfqdJ", "租费结算单（按月统算法）推荐使用", "租费结算单（按月统算法）推荐使用", "",
         netting},
        {"TFormzfqdK", "租费结算单（按月统算法 + 最小租赁天数 ）",
         "租费结算单（按月统算法 支持最小租赁天数）", "", netting},
        {"TFormzfqdJJ", "租费结算单（按月统算法 分段计费） 推荐使用",
         "租费结算单（按月统算法 分段计费）推荐使用", "", netting},
        {"TFormzfqdB", "租费对帐单（按规格结算A） 试用", "租费对帐单（按规格结算A）",
         "材料|出库|入库|在租|租费",
         "材料名称|材料规格|日期|件数|数量|日期|件数|数量|日期|件数|数量|天数|单价|金额"},
        {"zfqdGForward", "租费对帐单（按规格结算 正算法）", "租费对帐单（按规格结算 正算法）",
         "材料|出库|入库|在租|租费", pairing},
        {"zfqdGC", "租费对账单（按规格结算C）", "租费对帐单（按规格结算C）",
         "材料|出库|入库|在租|租费", pairing},
        {"TFormzfqdl", "租费结算单（按规格结算 + 最小租赁天数）",
         "租费结算单（按规格结算 + 最小租赁天数）", "材  料|发料|收料|租金|累计", settlement},
        {"TFormZfqdC", "租费对帐单（按名称结算A）", "租费对帐单（按名称结算A）",
         "材料|发料|收料|在租|租费", "名称|日期|数量|日期|数量|日期|数量|天数|日租金|金额"},
    };
    // Every backend crossed with every window, each row named "backend-command", so a failure
    // names both.
    for (TestServer::Backend b : TestServer::backends())
        for (const Row &r : rows)
            QTest::newRow(qPrintable(TestServer::backendName(b) + u'-' + r.command))
                << b << r.command << QString::fromUtf8(r.menuCaption)
                << QString::fromUtf8(r.caption) << QString::fromUtf8(r.bands) << r.columns;
}

// Each window opens by its command with its caption and grid; on the fixture contract its
// table holds the engine's rows, each footer the sum of its field, the label the summary.
void TestStatementWindows::windows()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, command);
    QFETCH(QString, menuCaption);
    QFETCH(QString, caption);
    QFETCH(QString, bands);
    QFETCH(QString, columns);
    StatementFixture f(backend);
    MainWindow mw(*f.db.data);
    ShownMessages messages;

    // The menu caption and the window title are compared separately because they can differ, as in
    // the rows where 结算单 becomes 对帐单.
    QCOMPARE(MenuTable::instance().find(command)->caption, menuCaption);
    mw.main.RunCommand(command);
    StatementWindow *w = mw.last();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QStringList shownColumns, shownBands;
    for (int i = 0; i < w->Grid->Columns().Count(); ++i)
        shownColumns << w->Grid->Columns()[i]->TitleCaption();
    for (const TQLBand &band : w->Grid->Bands())
        shownBands << band.caption;
    QCOMPARE(shownColumns.join(u'|'), columns);
    QCOMPARE(shownBands.join(u'|'), bands);

    // The engine rows below use rentscenario::start and ::end, so the comparison holds only if
    // choose without dates leaves the window on that period.
    choose(*w, f.lease.ht_bh);
    w->Run();
    QCOMPARE(messages.texts, QStringList());
    // A non-empty table keeps the comparison from passing with two empty sides.
    QVERIFY(w->MemZfd().recordCount() > 0);
    // The spec is reached through the menu entry's windowClass rather than the command, because
    // several commands can lead to one window class.
    const StatementWindowSpec &spec =
        *statementWindow(MenuTable::instance().find(command)->windowClass);
    QList<QVariantMap> rows =
        engineRows(f.db.rado(), spec, f.lease.ht_bh, rentscenario::start, rentscenario::end);
    // The window's table is expected in sortField order. The engine rows are sorted by that
    // field's string value, found case-insensitively, so "10" sorts before "9". A row without the
    // field gets an empty key and sorts first, and stable_sort keeps engine order among equal
    // keys.
    if (!spec.sortField.isEmpty())
        std::stable_sort(rows.begin(), rows.end(), [&](const QVariantMap &a, const QVariantMap &b) {
            auto key = [&](const QVariantMap &m) {
                for (auto it = m.cbegin(); it != m.cend(); ++it)
                    if (it.key().compare(spec.sortField, Qt::CaseInsensitive) == 0)
                        return it.value().toString();
                return QString();
            };
            return key(a) < key(b);
        });
    const QStringList diff = differences(w->MemZfd(), rows);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));

    for (const GridFooter &footer : spec.footers) {
        TQLColumn *column = columnOf(w->Grid, footer.column);
        QVERIFY(column);
        const Decimal sum = sumOf(rows, footer.sumField);
        // A non-zero sum makes sure the fixture actually exercises this footer; otherwise a zero
        // footer would pass by accident.
        QVERIFY(!sum.isZero());
        QCOMPARE(w->Grid->GetFooterText(0, column),
                 displayformat::formatNumber(sum, QStringLiteral("0,0.00")));
    }
    // A second engine, made only to learn whether this window kind has a summary; the window must
    // have cxLabel1 exactly when the engine has one.
    StatementEngineParts reference = spec.engine(f.db.rado(), CompanySettings{});
    QCOMPARE(bool(w->cxLabel1), bool(reference.summary));
    if (reference.summary) {
        // The summary is recalculated on the same contract and period because engineRows keeps
        // only the rows and drops the engine.
        reference.engine->SetContract(f.lease.ht_bh);
        reference.engine->SetStartDate(rentscenario::start);
        reference.engine->SetEndDate(rentscenario::end);
        reference.engine->Calculate();
        QVERIFY(!reference.summary().isEmpty());
        QCOMPARE(w->cxLabel1->text(), reference.summary());
    }
}

// A period of one day is a statement of that day.
void TestStatementWindows::startEqualsEnd()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    ShownMessages messages;
    // The same day as start and end: the period check refuses only a start later than the end, so
    // this period runs and yields rows.
    const QDate day(2024, 3, 11);
    auto w = f.window("TFormzfqdA");
    choose(*w, f.lease.ht_bh, day, day);
    w->Run();
    QCOMPARE(messages.texts, QStringList());
    QVERIFY(w->MemZfd().recordCount() > 0);
    const QStringList diff = differences(
        w->MemZfd(), engineRows(f.db.rado(), f.spec("TFormzfqdA"), f.lease.ht_bh, day, day));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));
}

// The period is checked before the contract; each message alone, with the error icon and the
// program's caption; the dates start on the first of the month and end today.
void TestStatementWindows::checksInTheirOrder()
{
    // With the clock fixed on 17 May 2024 the window must open on 1 May to 17 May.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    Tdata data;
    ShownMessages messages;
    // A bare Tdata with no fixture data; both checks have to fire before any contract lookup.
    StatementWindow w(data, StatementFixture::spec("TFormzfqdJ"));
    QCOMPARE(w.cxDateEdit1->date(), QDate(2024, 5, 1));
    QCOMPARE(w.cxDateEdit2->date(), QDate(2024, 5, 17));
    // This first Run has valid dates but no contract, so it yields only the contract message.
    w.Run();
    // A start of 18 May after an end of 17 May; this second Run adds only the period message,
    // although the contract is still empty, so exactly two texts are expected.
    w.cxDateEdit1->setDate(QDate(2024, 5, 18));
    w.Run();
    QCOMPARE(messages.texts, (QStringList{kContractMessage, kPeriodMessage}));
    QCOMPARE(messages.shown.last().icon, Messages::Icon::Error);
    QCOMPARE(messages.shown.last().caption, Messages::programTitle());
    QCOMPARE(w.MemZfd().recordCount(), 0);
}

// Cancelling the picker after a contract was chosen clears the choice.
void TestStatementWindows::cancelledPickClearsTheContract()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    ShownMessages messages;
    auto w = f.window("TFormzfqdA");
    choose(*w, f.lease.ht_bh);
    // The closer is set up before choose(), because the picker is modal and would otherwise block;
    // rejecting it is the cancel.
    ModalCloser closer;
    w->Contract->choose();
    QCOMPARE(closer.closed, 1);
    QCOMPARE(w->Contract->Edit->text(), QString());
    QCOMPARE(w->Contract->Customer->text(), QString());
    // Run then reports the missing contract, showing the chosen id was cleared along with the two
    // texts.
    w->Run();
    QCOMPARE(messages.texts, QStringList{kContractMessage});
}

void TestStatementWindows::typedNumberIsLookedUp_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("settled"); // the fixture's contract finally settled
    QTest::addColumn<QString>("told");
    const QString none = QStringLiteral("对不起，你输入的合同编号，系统中不存在！请重新输入！");
    const QString settled = QStringLiteral("对不起，合同“HT2024-031”已经做过总结帐，不能再选用！");
    for (TestServer::Backend backend : TestServer::backends()) {
        const QString name = TestServer::backendName(backend);
        // The quote must reach the lookup without breaking it and still give the not-found text.
        QTest::addRow("%s no such number", qPrintable(name))
            << backend << QStringLiteral("HT9999-'") << false << none;
        QTest::addRow("%s a settled contract's number", qPrintable(name))
            << backend << QStringLiteral("HT2024-031") << true << settled;
        QTest::addRow("%s part of a settled contract's number", qPrintable(name))
            << backend << QStringLiteral("2024-03") << true << settled;
        // With the contract settled, "HT%" still gets the not-found text, so % is not matched as a
        // wildcard; "2024-03" in contrast finds the settled contract.
        QTest::addRow("%s wildcards", qPrintable(name))
            << backend << QStringLiteral("HT%") << true << none;
    }
}

// A contract number typed without Enter is looked up by "结算", as Enter looks it up: a number
// no contract holds is told so, the number of a contract settled (which the picker does not
// list) is told as settled, and neither runs anything.
void TestStatementWindows::typedNumberIsLookedUp()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, typed);
    QFETCH(bool, settled);
    QFETCH(QString, told);
    StatementFixture f(backend);
    // Marks the fixture contract settled with a bound parameter before the window opens.
    if (settled)
        f.db.rado().exec(QStringLiteral("update htkzb set zjs=1 where ht_bh=:k"),
                         {{QStringLiteral("k"), f.lease.ht_bh}});
    ShownMessages messages;
    auto w = f.window("TFormzfqdA");
    w->cxDateEdit1->setDate(rentscenario::start);
    w->cxDateEdit2->setDate(rentscenario::end);
    // The text is set directly, with neither Enter nor choose, so only Run can look the number up.
    w->Contract->Edit->setText(typed);
    w->Run();
    QCOMPARE(messages.texts, QStringList{told});
    // These lookup messages carry the Warning icon, unlike the Error icon of the date and contract
    // checks.
    QCOMPARE(messages.shown.first().icon, Messages::Icon::Warning);
    QCOMPARE(w->MemZfd().recordCount(), 0);
    // The contract id stays 0 after either message, so no later Run uses the typed contract.
    QCOMPARE(w->Contract->contract().id, 0);
}

void TestStatementWindows::printBeforeRunShowsNothing()
{
    Tdata data;
    // The report folder is set so that a preview could find its template; an absent preview then
    // shows that Print did nothing, not that a file was missing.
    data.setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    ShownMessages messages;
    StatementWindow w(data, StatementFixture::spec("TFormzfqdA"));
    ModalCloser closer;
    w.Print();
    // Three or so ticks of the closer; a count of 0 means no modal dialog appeared.
    QTest::qWait(60);
    QCOMPARE(closer.closed, 0);
    QCOMPARE(messages.texts, QStringList());
}

// "报表设计" hangs under "打印" for the administrator; another operator gets a plain button.
void TestStatementWindows::designForTheAdministratorOnly()
{
    Tdata data;
    // Built under the default login state, which clickPrintsForEveryOperator treats as user 0, the
    // one that gets the design menu.
    StatementWindow admin(data, StatementFixture::spec("TFormZfqdE"));
    QVERIFY(designMenu(admin.PrintButton));
    QCOMPARE(designMenu(admin.PrintButton)->actions().value(0)->text(), QStringLiteral("报表设计"));
    // The user changes before a second window is built, and the button form is checked on that new
    // window.
    data.loginState().CurUserId = 7;
    StatementWindow other(data, StatementFixture::spec("TFormZfqdE"));
    QCOMPARE(other.PrintButton->text(), QStringLiteral("打印"));
    QVERIFY(!designMenu(other.PrintButton));
}

// A click on "打印" previews the statement for the administrator as for any other operator;
// the administrator's design command waits in the button's drop-down part.
void TestStatementWindows::clickPrintsForEveryOperator()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    // User 0 gets the drop-down menu and user 7 does not, while both must get the preview from a
    // plain click.
    for (const int user : {0, 7}) {
        f.db.data->loginState().CurUserId = user;
        auto w = f.window("TFormzfqdA");
        // The window is shown and exposed so mouse events reach the button at real coordinates.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        choose(*w, f.lease.ht_bh);
        w->Run();
        QString previewed;
        ModalCloser closer;
        // Records the class of the modal widget before the closer rejects it, which identifies the
        // dialog as the report preview.
        closer.whileOpen = [&] {
            previewed =
                QString::fromLatin1(QApplication::activeModalWidget()->metaObject()->className());
        };
        QPushButton *print = w->PrintButton;
        // A click 8 px from the left edge lands in the button's main part rather than its
        // drop-down part.
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(8, print->height() / 2));
        // QTRY waits because the closer rejects only on its next timer tick.
        QTRY_COMPARE(closer.closed, 1);
        QCOMPARE(previewed, QStringLiteral("ReportPreviewDialog"));

        QMenu *menu = designMenu(print);
        QCOMPARE(menu != nullptr, user == 0);
        if (!menu)
            continue;
        // A press 4 px from the right edge hits the drop-down part and opens the design menu.
        QTest::mousePress(print, Qt::LeftButton, {},
                          QPoint(print->width() - 4, print->height() / 2));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("报表设计"));
        const ScreenshotFolder shots;
        QVERIFY(w->grab().save(shots.path() + QStringLiteral("/print-split-button.png")));
        QVERIFY(menu->grab().save(shots.path() + QStringLiteral("/print-split-menu.png")));
        menu->hide();
        // Opening the menu brought up no second dialog; the count is still the one preview.
        QCOMPARE(closer.closed, 1);
    }
}

void TestStatementWindows::serverErrorLeavesTheGridUpdating()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    auto w = f.window("TFormzfqdh");
    choose(*w, f.lease.ht_bh);
    // Stopping the server after the contract was chosen makes the queries behind Run fail.
    f.db.server->stop();
    bool thrown = false;
    try {
        w->Run();
    } catch (const std::exception &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Even when Run leaves by an exception, the table's controls must not stay disabled.
    QVERIFY(!w->MemZfd().controlsDisabled());
}

void TestStatementWindows::secondCommandLeavesTheOpenWindow()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    MainWindow mw(*f.db.data);
    mw.main.RunCommand(u"TFormzfqdF");
    StatementWindow *w = mw.last();
    choose(*w, f.lease.ht_bh);
    // A changed start date marks this window, so the reopened one can be recognised by its state.
    w->cxDateEdit1->setDate(QDate(2024, 3, 9));
    // The same command again brings back the open window with its contract and date, instead of
    // opening a second window.
    mw.main.RunCommand(u"TFormzfqdF");
    QCOMPARE(mw.main.childWindows().size(), 1);
    QCOMPARE(mw.last(), w);
    QCOMPARE(w->Contract->contract().id, f.lease.ht_bh);
    QCOMPARE(w->cxDateEdit1->date(), QDate(2024, 3, 9));
}

void TestStatementWindows::commandWithoutRight()
{
    Tdata data;
    MainWindow mw(data);
    // Rights withdrawn after construction; the command must show only kRightsMessage and open no
    // window.
    mw.main.SetAllMenuRights(false);
    ShownMessages messages;
    mw.main.RunCommand(u"TFormzfqdJ");
    QCOMPARE(messages.texts, QStringList{kRightsMessage});
    QVERIFY(mw.main.childWindows().isEmpty());
}

// The navigation chart's statements pop-up opens the windows of A, h and J.
void TestStatementWindows::navigationPopupOpensStatements()
{
    Tdata data;
    MainWindow mw(data);
    // The caller owns the returned menu, so it is held by unique_ptr.
    std::unique_ptr<QMenu> popup(mw.main.NavigationPopup(6, nullptr));
    const QStringList classes{"TFormzfqdJ", "TFormzfqdh", "TFormzfqdA"};
    // Only the actions named after the three classes are triggered; other entries of the pop-up
    // are left alone.
    for (QAction *a : popup->actions())
        if (classes.contains(a->objectName()))
            a->trigger();
    for (const QString &c : classes) {
        auto *w = qobject_cast<StatementWindow *>(WindowRegistry::current(c));
        QVERIFY2(w, qPrintable(c));
        // Each window's title must be the caption of its class's first command.
        QCOMPARE(w->windowTitle(), statementWindow(c)->commands.first().windowCaption);
    }
}

void TestStatementWindows::minimumLeaseDays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // "0" and "12" are accepted; a negative, fractional, empty or non-digit text is refused.
    QTest::newRow("0") << "0" << true;
    QTest::newRow("12") << "12" << true;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("1.5") << "1.5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "七" << false;
}

// The box is checked before the dates: a refused box is the only message.
void TestStatementWindows::minimumLeaseDays()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Tdata data;
    ShownMessages messages;
    StatementWindow w(data, StatementFixture::spec("TFormzfqdG"));
    // The start is set after the end, so an accepted box goes on to the period message, while a
    // refused box must stop first: "12" gives the period text, "1.5" only the minimum-days text.
    w.cxDateEdit1->setDate(QDate(2024, 4, 1));
    w.cxDateEdit2->setDate(QDate(2024, 3, 1));
    w.AcFlatEdit1->setText(text);
    w.Run();
    QCOMPARE(messages.texts, QStringList{accepted ? kPeriodMessage : kMinDaysMessage});
}

// Either command reconfigures the one open window: box shown or hidden, "0", caption.
void TestStatementWindows::minimumDaysCommandsReconfigure()
{
    Tdata data;
    MainWindow mw(data);
    mw.main.RunCommand(u"zfqdGC");
    StatementWindow *w = mw.last();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("租费对帐单（按规格结算C）"));
    QVERIFY(w->AcFlatEdit1->isVisibleTo(w) && w->MinDaysLabel->isVisibleTo(w));
    // "5" is typed here so the reset to "0" on the next command can be seen.
    w->AcFlatEdit1->setText("5");
    // The second command reuses the single open window: new caption, hidden box and label, text
    // back to "0".
    mw.main.RunCommand(u"zfqdGForward");
    QCOMPARE(mw.main.childWindows().size(), 1);
    QCOMPARE(mw.last(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("租费对帐单（按规格结算 正算法）"));
    QVERIFY(!w->AcFlatEdit1->isVisibleTo(w) && !w->MinDaysLabel->isVisibleTo(w));
    QCOMPARE(w->AcFlatEdit1->text(), QStringLiteral("0"));
    w->AcFlatEdit1->setText("5");
    // Switching back shows the box again and still resets the typed "5" to "0".
    mw.main.RunCommand(u"zfqdGC");
    QVERIFY(w->AcFlatEdit1->isVisibleTo(w));
    QCOMPARE(w->AcFlatEdit1->text(), QStringLiteral("0"));
}

// Every command opens another by-name window; the last "结算" decides the one option for
// both and for the engine, and Config.dat stays as it was.
void TestStatementWindows::byNameWindowsShareTheOption()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    MainWindow mw(*f.db.data);
    // Config.dat in the main window's folder holds dqzf=0; it is read back at the end to show that
    // no Run wrote to it.
    const QString config = mw.folder.filePath("Config.dat");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[DataBase]\r\ndqzf=0\r\n");
    file.close();
    CompanySettings &settings = f.db.data->companySettings();
    // The company option is 0 when the first window opens and 1 when the second does, so each
    // checkbox starts from the option as it stood at opening.
    settings.DeductRentOnExcessReturn = 0;

    mw.main.RunCommand(u"TFormZfqdC");
    StatementWindow *first = mw.last();
    settings.DeductRentOnExcessReturn = 1;
    mw.main.RunCommand(u"TFormZfqdC");
    StatementWindow *second = mw.last();
    // Unlike the other commands, this one opens a second window instead of reusing the first.
    QCOMPARE(mw.main.childWindows().size(), 2);
    QVERIFY(first != second);
    QVERIFY(!first->cxCheckBox1->isChecked());
    QVERIFY(second->cxCheckBox1->isChecked());

    choose(*first, f.lease.ht_bh);
    choose(*second, f.lease.ht_bh);
    // Each Run writes its own checkbox into the company option: the second sets 1, the first sets
    // it back to 0, and the last Run decides.
    second->Run();
    QCOMPARE(settings.DeductRentOnExcessReturn, 1);
    first->Run();
    QCOMPARE(settings.DeductRentOnExcessReturn, 0);
    const StatementWindowSpec &spec = f.spec("TFormZfqdC");
    // The first window's table must match an engine run with deduct 0, the value its checkbox
    // carried.
    const QStringList diff =
        differences(first->MemZfd(), engineRows(f.db.rado(), spec, f.lease.ht_bh,
                                                rentscenario::start, rentscenario::end, 0));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));
    second->Run();
    QCOMPARE(settings.DeductRentOnExcessReturn, 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[DataBase]\r\ndqzf=0\r\n"));
}

void TestStatementWindows::dailyAccumulationFollowsTheOption_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("option");
    for (TestServer::Backend b : TestServer::backends())
        for (int option : {0, 1})
            QTest::newRow(qPrintable(TestServer::backendName(b) + QString::number(option)))
                << b << option;
}

// E reads the company's over-return option at each "结算": a sublease with a negative receipt
// gives the engine's result under that option, and the two results differ.
void TestStatementWindows::dailyAccumulationFollowsTheOption()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, option);
    ConnectedData db(backend, false);
    RentCompany company(db.rado());
    // One tube spec at factor 1 and a daily price of 0.5: a sublease of 10 on 5 March, then -5 on
    // 12 March, the negative receipt that the option treats differently.
    const int ht = company.contract(company.customer("多还客户"), "HT-DH", true, 0);
    const int tube = company.material("钢管");
    const int spec = company.specification(tube, "Φ48", dec("1"));
    company.price(ht, tube, dec("0.5"));
    company.bill(StatementBill::SubleaseIn, ht, QDate(2024, 3, 5), {{spec, dec("10"), {}}});
    company.bill(StatementBill::SubleaseIn, ht, QDate(2024, 3, 12), {{spec, dec("-5"), {}}});

    const StatementWindowSpec &e = StatementFixture::spec("TFormZfqdE");
    const auto on = engineRows(db.rado(), e, ht, rentscenario::start, rentscenario::end, 1);
    const auto off = engineRows(db.rado(), e, ht, rentscenario::start, rentscenario::end, 0);
    // The two option settings must give different rows, or this test could not tell which one the
    // window used.
    QVERIFY(on != off);

    // The option is set before the window is built and run, so Run reads this value.
    db.data->companySettings().DeductRentOnExcessReturn = option;
    StatementWindow w(*db.data, e);
    choose(w, ht);
    w.Run();
    const QStringList diff = differences(w.MemZfd(), option ? on : off);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(u'\n')));
}

// J, K and JJ disable "打印" while the preview is up.
void TestStatementWindows::nettingPrintDisabledWhilePreviewing()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    // K stands for the three netting windows.
    auto w = f.window("TFormzfqdK");
    choose(*w, f.lease.ht_bh);
    w->Run();
    ModalCloser closer;
    bool enabledMeanwhile = true;
    // The button's state is sampled while the preview is still modal; it must be disabled then and
    // enabled again once the preview has closed.
    closer.whileOpen = [&] { enabledMeanwhile = w->PrintButton->isEnabled(); };
    w->Print();
    QCOMPARE(closer.closed, 1);
    QVERIFY(!enabledMeanwhile);
    QVERIFY(w->PrintButton->isEnabled());
}

// Under rule 0 the ordinary statement by daily accumulation opens a period with what was out
// the day before it: January's and February's statements together charge the last day of
// January once more than the statement of both months.
void TestStatementWindows::fifoBoundaryDayInBothHalves()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    RentCompany company(db.rado());
    const int ht = company.contract(company.customer("分段客户"), "HT-FD", false, 0);
    const int tube = company.material("钢管");
    const int spec = company.specification(tube, "Φ48", dec("1"));
    company.price(ht, tube, dec("1"));
    // Ten units issued on 10 January at a price of 1 and a factor of 1, so one day out costs 10.
    company.bill(StatementBill::Issue, ht, QDate(2024, 1, 10), {{spec, dec("10"), {}}});

    StatementWindow w(*db.data, StatementFixture::spec("TFormzfqdAA"));
    // One window is reused for all three periods, each chosen and run in turn, and each total is
    // the sum of js_fy over its table.
    auto total = [&](const QDate &start, const QDate &end) {
        choose(w, ht, start, end);
        w.Run();
        return tableSum(w.MemZfd(), QStringLiteral("js_fy"));
    };
    const Decimal january = total(QDate(2024, 1, 1), QDate(2024, 1, 31));
    const Decimal february = total(QDate(2024, 2, 1), QDate(2024, 2, 29));
    const Decimal both = total(QDate(2024, 1, 1), QDate(2024, 2, 29));
    QVERIFY(!both.isZero());
    // January 10–31 plus February, minus the two-month statement, leaves 10: the 10 units × 1 for
    // 31 January, charged in both halves.
    QCOMPARE((january + february - both).normalized().toString(), QStringLiteral("10"));
}

QINTRA_TEST(TestStatementWindows)
#include "tst_statementwindows.moc"
