/*
 * Tests the master-data catalogue windows (materials, charges, warehouses, units, payment methods,
 * vehicles and transport templates) against each test server backend. initTestCase opens one
 * ConnectedData per backend, keyed by backend name, and data() picks it through the current row's
 * "backend" column, so every test that calls data() needs that column in its _data table, from
 * addBackendRows or added by hand. As used here, ShownMessages records the message boxes raised
 * while it lives and answers their questions, so tests compare both what the operator was told and
 * the stored rows read back through d.scalar. On PostgreSQL the concurrency tests use threads and
 * LockWatch so that a delete and a save meet on one row lock; on other backends the same steps run
 * one after another.
 */
#include "adminprogram.h"
#include "billkind.h"
#include "cataloguechanges.h"
#include "cataloguesave.h"
#include "cataloguetables.h"
#include "chargeswindow.h"
#include "clock.h"
#include "datanavigator.h"
#include "dataseterror.h"
#include "lockwatch.h"
#include "materialswindow.h"
#include "printedtexts.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "transportwindows.h"
#include "unitwindows.h"
#include "vehicleplates.h"
#include "voicerecorder.h"
#include "warehousecode.h"
#include "warehousewindow.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <map>
#include <thread>

namespace
{

// A command of the operator on a catalogue window, as a table of cases names it.
enum class Command {
    CtrlD,          // Ctrl+D in the grid, both questions answered yes
    NavigatorDelete // the navigator's delete, its question answered yes
};

// Carries out one operator command on the given page of the materials window, for the table-driven
// deletion tests.
void run(TFormWzflgl &window, int page, Command command)
{
    // The page is made current first because only Ctrl+D is given the page; the navigator click
    // carries no page of its own.
    window.setCurrentPage(page);
    if (command == Command::CtrlD)
        window.deleteWithCtrlD(page);
    else
        window.navigator()->click(TDataNavigator::Delete);
}

// A new vehicle of plate `plate` saved through the one save as the vehicle list saves it, by an
// operator of its own program; whether it was stored, and what the operator heard.
bool vehicleSaved(const ConnectionOptions &options, const QString &plate, QStringList &said)
{
    // Each call builds its own Program, so it has its own connection and operator; two calls in
    // two threads act like two separate operators.
    Program program(options);
    VoiceRecorder voice;
    EditableQuery rows(&program.RADO());
    // Sets up the query the way the vehicle catalogue does, so the save below works on the same
    // columns and checks as the vehicle list.
    catalogues::prepare(rows, catalogues::vehicles(), program.RADO());
    CatalogueSave save(program, rows, voice);
    // The take hook receives the row's values on save; vehicleplates::refuseTaken checks the plate
    // there, so a plate that is already stored makes post() fail.
    save.setTake(
        [&](const QVariantMap &values) { vehicleplates::refuseTaken(program.RADO(), values); });
    // The query is opened and a row appended before any field is set, because fieldByName works on
    // the current (new) row.
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("cz"))->setString(QStringLiteral("周明"));
    rows.fieldByName(QStringLiteral("cph"))->setString(plate);
    rows.fieldByName(QStringLiteral("cdw"))->setInteger(8);
    // Only a DataSetError counts as a refusal; any other exception leaves the function and fails
    // the test.
    bool saved = true;
    try {
        rows.post();
    } catch (const DataSetError &) {
        saved = false;
    }
    // The recorded texts are handed back whether the post worked or not, so the caller can check
    // the refusal message.
    said = voice.texts();
    return saved;
}

// Another operator deletes the row of key `key` of `table` (by `keyColumn`) while the window's
// `save` runs; what `save` answers. On PostgreSQL a third connection holds the row, so the
// delete and the save meet on it: the delete, first in line, goes first, and the save finds the
// row gone.
bool savedWhileDeleted(ConnectedData &d, TestServer::Backend backend, const QString &table,
                       const QString &keyColumn, int key, const std::function<bool()> &save)
{
    // Table and column names are spliced into the text; only the key is bound, so both names must
    // come from the test itself.
    const QString removal = QStringLiteral("delete from %1 where %2=:k").arg(table, keyColumn);
    // Without PostgreSQL there is no lock to wait on, so the other operator's delete finishes
    // first on its own connection and the save then finds the row missing.
    if (backend != TestServer::Backend::Postgres) {
        d.server->connect()->exec(removal, {{"k", key}});
        return save();
    }
    // held tells this thread that the holder owns the row lock; bothWaited records whether the
    // delete and the save were both seen queued behind it.
    std::atomic<bool> held = false, bothWaited = false;
    std::thread holder([&] {
        const auto hold = d.server->connect();
        hold->begin();
        // A no-op update takes the row lock and keeps it for the open transaction, without
        // changing any data.
        hold->exec(QStringLiteral("update %1 set %2=%2 where %2=:k").arg(table, keyColumn),
                   {{"k", key}});
        held = true;
        // The hold is released only after LockWatch sees two sessions waiting, so the delete
        // (queued first) and the save are both blocked before either can go ahead.
        bothWaited = LockWatch(*d.server).waiting(2);
        releaseHold(*hold);
    });
    // If the hold is never taken, the function answers true; callers expect false, so the test
    // fails instead of hanging.
    if (!QTest::qWaitFor([&] { return held.load(); })) {
        holder.join();
        return true;
    }
    // The delete runs on its own connection and blocks on the held row.
    std::thread remover([&] { d.server->connect()->exec(removal, {{"k", key}}); });
    // Waits until that one delete is queued before the save starts, so the delete is first in line
    // when the lock is released.
    const bool deleteWaits = LockWatch(*d.server).waiting(1);
    // The save runs on this thread and blocks until the holder lets go; by then the delete has
    // gone through and the row is gone. Example: deleteWaits and bothWaited both true with saved
    // false gives false, the expected answer; if either wait failed, the result is true.
    const bool saved = save();
    holder.join();
    remover.join();
    // A save that did not meet the delete on the row proves nothing: it counts as saved.
    return saved || !(deleteWaits && bothWaited);
}

} // namespace

// One ConnectedData per backend lives for the whole run; m_serial keeps the names made by tests
// unique across rows and backends.
class TestCatalogues : public QObject
{
    Q_OBJECT

private slots:
    // Connects to every backend TestServer offers once, before any test; data() later looks these
    // up by backend name.
    void initTestCase()
    {
        for (TestServer::Backend backend : TestServer::backends())
            m_data[TestServer::backendName(backend)] = std::make_unique<ConnectedData>(backend);
    }

    void cleanupTestCase() { m_data.clear(); }
    // Clears the fixed clock after every test, so a moment fixed by one test (as in
    // warehousesAddedInOneMomentDiffer) does not reach the next one.
    void cleanup() { Clock::setFixed({}); }

    void postsLackingAValueAreRefused_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        // page picks the materials window's page; values are set on a new row before the post, and
        // message is the single warning the refusal must show.
        QTest::addColumn<int>("page");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        using Page = TFormWzflgl::Page;
        // A complete specification row; without(field) copies it minus one field, so each
        // specification row of the table lacks exactly that one value.
        const QVariantMap spec{{"cl_bh", 1}, {"clgg", "Φ48×3.0×2m"}, {"cs", 2}, {"zl", 3.33}};
        const auto without = [&spec](const char *field) {
            QVariantMap v = spec;
            v.remove(QLatin1String(field));
            return v;
        };
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            // The name rows fill in fields one at a time (nothing, then the name, then one unit),
            // so each row expects the message for the first value still missing.
            QTest::newRow(qPrintable(name + "name without anything"))
                << b << int(Page::NamesPage) << QVariantMap{} << "材料名称不能为空！";
            QTest::newRow(qPrintable(name + "name without its two units"))
                << b << int(Page::NamesPage) << QVariantMap{{"clmc", "方钢"}}
                << "结算单位不能为空！";
            QTest::newRow(qPrintable(name + "name without its issue unit"))
                << b << int(Page::NamesPage) << QVariantMap{{"clmc", "方钢"}, {"jsdw", "米"}}
                << "发料单位不能为空！";
            QTest::newRow(qPrintable(name + "specification without its text"))
                << b << int(Page::SpecificationsPage) << without("clgg") << "材料规格不能为空！";
            QTest::newRow(qPrintable(name + "specification without its factor"))
                << b << int(Page::SpecificationsPage) << without("cs") << "参数不能为空！";
            QTest::newRow(qPrintable(name + "specification without its weight"))
                << b << int(Page::SpecificationsPage) << without("zl") << "重量不能为空！";
            QTest::newRow(qPrintable(name + "specification without its material name"))
                << b << int(Page::SpecificationsPage) << without("cl_bh") << "材料名称不能为空！";
        }
    }
    // Counts the table's rows before the post and after it, to prove that a refused post writes
    // nothing.
    void postsLackingAValueAreRefused()
    {
        QFETCH(int, page);
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        ConnectedData &d = data();
        TFormWzflgl window(*d.data);
        DataSet &rows = window.rows(page);
        // The page decides which catalogue table is counted: names on the names page,
        // specifications on any other page.
        const CatalogueTable &table = page == TFormWzflgl::NamesPage
                                          ? catalogues::materialNames()
                                          : catalogues::materialSpecifications();
        const QString count = QStringLiteral("select count(*) from %1").arg(table.table);
        const qint64 before = d.scalar(count).toLongLong();
        ShownMessages shown;
        // The row is appended and then filled from the map, so an empty map posts a row with no
        // value at all.
        rows.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rows.fieldByName(it.key())->setValue(it.value());
        // The post must throw, show exactly one warning with the expected text, and leave the
        // dataset in Insert so the operator can finish the row.
        QVERIFY_THROWS_EXCEPTION(DataSetError, rows.post());
        QCOMPARE(shown.texts, QStringList{message});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Warning);
        QCOMPARE(rows.state(), DataSetState::Insert);
        QCOMPARE(d.scalar(count).toLongLong(), before);
    }

    void materialsAreSavedAsMaterials_data() { addBackendRows(); }
    void materialsAreSavedAsMaterials()
    {
        ConnectedData &d = data();
        TFormWzflgl window(*d.data);
        // Adds a material name with both units; sbht is typed as 2, yet the test expects the
        // stored row to hold 1.
        window.ADO_clmc.append();
        window.ADO_clmc.fieldByName("clmc")->setString(QStringLiteral("钢支撑"));
        window.ADO_clmc.fieldByName("fldw")->setString(QStringLiteral("根"));
        window.ADO_clmc.fieldByName("jsdw")->setString(QStringLiteral("根"));
        window.ADO_clmc.fieldByName("sbht")->setInteger(2);
        window.ADO_clmc.post();
        // The key is read back after the post, so it is whatever the database assigned.
        const QVariant key = window.ADO_clmc.fieldByName("cl_bh")->value();
        QCOMPARE(d.scalar("select sbht from clmc where cl_bh=:k", {{"k", key}}).toInt(), 1);
        // The specifications' name list shows the new name at once.
        QCOMPARE(window.ADO_clmc_list.lookup("cl_bh", {key}, "clmc").toString(),
                 QStringLiteral("钢支撑"));
        window.ADO_clgg.append();
        // The specification names its material only by text through F_clmc; the count by cl_bh
        // below shows that the text was turned into the new name's key.
        window.ADO_clgg.fieldByName("F_clmc")->setString(QStringLiteral("钢支撑"));
        window.ADO_clgg.fieldByName("clgg")->setString(QStringLiteral("Φ609×16"));
        window.ADO_clgg.fieldByName("cs")->setInteger(1);
        window.ADO_clgg.fieldByName("zl")->setInteger(235);
        window.ADO_clgg.post();
        QCOMPARE(d.scalar("select count(*) from clbz where cl_bh=:k", {{"k", key}}).toInt(), 1);
        // Equipment models are kept elsewhere.
        QVERIFY(!window.ADO_clmc.locate("clmc", {QStringLiteral("塔式起重机")}));
    }

    // Ctrl+D asks two questions before it deletes, the navigator asks one; every row answers yes
    // and then expects the in-use refusal after the questions.
    void rowsInUseAreNotDeleted_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("message");
        const QStringList both{TFormWzflgl::firstDeleteQuestion(), TFormWzflgl::deleteQuestion()};
        const QStringList one{TFormWzflgl::deleteQuestion()};
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            // Keys 1 and 2 on the names page and 1 and 4 on the specifications page are rows of
            // the test data that other rows already name, as the row titles say.
            QTest::newRow(qPrintable(name + "name with specifications, Ctrl+D"))
                << b << int(TFormWzflgl::NamesPage) << "cl_bh" << 1 << int(Command::CtrlD) << both
                << TFormWzflgl::nameInUseMessage();
            QTest::newRow(qPrintable(name + "name with specifications, navigator"))
                << b << int(TFormWzflgl::NamesPage) << "cl_bh" << 2 << int(Command::NavigatorDelete)
                << one << TFormWzflgl::nameInUseMessage();
            QTest::newRow(qPrintable(name + "specification on an issue bill, Ctrl+D"))
                << b << int(TFormWzflgl::SpecificationsPage) << "clgg_bh" << 1
                << int(Command::CtrlD) << both << TFormWzflgl::specificationInUseMessage();
            QTest::newRow(qPrintable(name + "specification on a return bill, navigator"))
                << b << int(TFormWzflgl::SpecificationsPage) << "clgg_bh" << 4
                << int(Command::NavigatorDelete) << one << TFormWzflgl::specificationInUseMessage();
        }
    }
    // After the refusal the dataset must keep its record count and stay on the same row, and the
    // database row must still be there.
    void rowsInUseAreNotDeleted()
    {
        QFETCH(int, page);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        QFETCH(int, command);
        QFETCH(QStringList, questions);
        QFETCH(QString, message);
        ConnectedData &d = data();
        TFormWzflgl window(*d.data);
        // rows(page) is the dataset behind that page; locate makes the row to delete the current
        // one.
        DataSet &rows = window.rows(page);
        QVERIFY(rows.locate(keyField, {key}));
        const int before = rows.recordCount();
        ShownMessages shown;
        // Every question is answered yes, so only the in-use check can stop the delete.
        shown.answer = Messages::Answer::Yes;
        run(window, page, Command(command));
        // The texts must be exactly the questions in order, then the refusal, and nothing more.
        QCOMPARE(shown.texts, questions + QStringList{message});
        QCOMPARE(rows.recordCount(), before);
        QCOMPARE(rows.fieldByName(keyField)->asInteger(), key);
        // The table checked depends on the page: clmc for names, clbz for specifications.
        const QString table = page == TFormWzflgl::NamesPage ? "clmc" : "clbz";
        QCOMPARE(
            d.scalar(QStringLiteral("select count(*) from %1 where %2=:k").arg(table, keyField),
                     {{"k", key}})
                .toInt(),
            1);
    }

    // The operator types the initials of a material name into the specification's name
    // column: its combo finds the name and the row takes its key.
    void nameComboFindsTheMaterialByItsInitials_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            // typed is the sequence of keys entered into the name column; key is the material
            // whose key the row must take.
            QTest::newRow(qPrintable(name + "pinyin initials")) << b << "kj" << 2;
            QTest::newRow(qPrintable(name + "initials of a longer name")) << b << "gmb" << 3;
        }
    }
    void nameComboFindsTheMaterialByItsInitials()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        TFormWzflgl window(*data().data);
        // The window is shown and exposed so that focus and the combo's drop-down list work as
        // they do for an operator.
        window.show();
        window.setCurrentPage(TFormWzflgl::SpecificationsPage);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TQLDBGrid *grid = window.grid(TFormWzflgl::SpecificationsPage);
        grid->setFocus();
        window.ADO_clgg.append();
        // Selects grid column 1 on the new row, so the typed keys go into the name column.
        grid->SetSelectedIndex(1);
        // Keys go to whichever widget has focus, since the grid may hand focus to an editor after
        // the first key; if nothing has focus they go to the grid.
        for (QChar c : typed)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid,
                            c.toLatin1());
        // The list dropped down with the match highlighted; Enter takes it.
        QWidget *list = QApplication::activePopupWidget();
        // Return goes to the popup's focused widget when a popup is open; otherwise it goes to the
        // focused widget.
        QTest::keyClick(list && list->focusWidget() ? list->focusWidget()
                                                    : QApplication::focusWidget(),
                        Qt::Key_Return);
        // QTRY_COMPARE polls, because the key may be set only after more events have been
        // processed.
        QTRY_COMPARE(window.ADO_clgg.fieldByName("cl_bh")->asInteger(), key);
        // Cancels the insert so that nothing is posted.
        window.ADO_clgg.cancel();
    }

    void aDeclinedQuestionDeletesNothing_data() { addBackendRows(); }
    // Posts a fresh specification that nothing names, so the in-use check cannot be what stops its
    // delete.
    void aDeclinedQuestionDeletesNothing()
    {
        ConnectedData &d = data();
        TFormWzflgl window(*d.data);
        window.ADO_clgg.append();
        window.ADO_clgg.fieldByName("cl_bh")->setInteger(3);
        window.ADO_clgg.fieldByName("clgg")->setString(QStringLiteral("P6015"));
        window.ADO_clgg.fieldByName("cs")->setDecimal(*Decimal::parse(u"0.9"));
        window.ADO_clgg.fieldByName("zl")->setInteger(39);
        window.ADO_clgg.post();
        const QVariant key = window.ADO_clgg.fieldByName("clgg_bh")->value();
        const QString sql = QStringLiteral("select count(*) from clbz where clgg_bh=:k");
        // No must come first: the row then stays (count 1); Yes then deletes it (count 0). In the
        // other order there would be no row left to test No on.
        for (Messages::Answer answer : {Messages::Answer::No, Messages::Answer::Yes}) {
            ShownMessages shown;
            shown.answer = answer;
            window.deleteWithCtrlD(TFormWzflgl::SpecificationsPage);
            QCOMPARE(d.scalar(sql, {{"k", key}}).toInt(), answer == Messages::Answer::No ? 1 : 0);
        }
    }

    void closingReopensTheBillWindowsSpecificationsInOrder_data() { addBackendRows(); }
    void closingReopensTheBillWindowsSpecificationsInOrder()
    {
        using C = CatalogueChanges;
        // Subscriptions made here go on the connection's shared CatalogueChanges, so each one is
        // removed again before the test ends.
        C &changes = data().data->catalogueChanges();
        QList<int> told;
        QList<int> ids;
        // Subscribed out of order: the stock count first, the purchase bill last.
        for (BillKind::Id bill :
             {BillKind::StockCount, BillKind::Issue, BillKind::Return, BillKind::Purchase})
            ids << changes.subscribe(C::Catalogue::Specifications, billkinds::of(bill).listsOrder(),
                                     [&told, bill] { told << bill; });
        // A Units subscriber records -1 if it is told; the expected list has no -1, so closing the
        // materials window must not tell it.
        ids << changes.subscribe(C::Catalogue::Units, 0, [&told] { told << -1; });
        {
            TFormWzflgl window(*data().data);
            QVERIFY(told.isEmpty());
        }
        // Unsubscribing after the window is gone keeps these callbacks, which capture local
        // variables, from outliving the test.
        for (int id : std::as_const(ids))
            changes.unsubscribe(id);
        // The notices arrive in an order different from subscription order, so they follow each
        // bill kind's listsOrder rather than the order of subscribing.
        QCOMPARE(told, (QList<int>{BillKind::Purchase, BillKind::Issue, BillKind::Return,
                                   BillKind::StockCount}));
    }

    void unitsAndMethodsInUseStay_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        // unit picks the units window over the methods window; used says whether another row names
        // the entry, which turns the delete question into the in-use refusal.
        QTest::addColumn<bool>("unit");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QStringList>("shownTexts");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            QTest::newRow(qPrintable(name + "unit of a material"))
                << b << true << true << QStringList{TFormjldw::inUseMessage()};
            QTest::newRow(qPrintable(name + "unit nothing names"))
                << b << true << false << QStringList{TFormjldw::deleteQuestion()};
            QTest::newRow(qPrintable(name + "method of a receipt"))
                << b << false << true << QStringList{TFormSffs::inUseMessage()};
            QTest::newRow(qPrintable(name + "method nothing names"))
                << b << false << false << QStringList{TFormSffs::deleteQuestion()};
        }
    }
    void unitsAndMethodsInUseStay()
    {
        QFETCH(bool, unit);
        QFETCH(bool, used);
        QFETCH(QStringList, shownTexts);
        ConnectedData &d = data();
        RemoteConnection &db = d.rado();
        // m_serial grows on every call, so each row of the table inserts a name not used before.
        const QString name = QStringLiteral("试用%1").arg(++m_serial);
        qint64 key = 0;
        if (unit) {
            // An unused unit is inserted live; when used, a material names it as both of its units
            // by text.
            key = db.exec("insert into dw (dwmc, is_delete) values (:n, 0)", {{"n", name}})
                      .newId.toLongLong();
            if (used)
                db.exec("insert into clmc (clmc, fldw, jsdw, sbht) values ('试料', :n, :n, 1)",
                        {{"n", name}});
        } else {
            // When used, a jf row names the method by its key.
            key = db.exec("insert into sffs (sffs_mc, is_delete) values (:n, 1)", {{"n", name}})
                      .newId.toLongLong();
            if (used)
                db.exec("insert into jf (ht_bh, szfs, fy_lx, sffs, fy) values (1, 1, 1, :k, 10)",
                        {{"k", key}});
        }
        // Both windows are handled as CatalogueFrame so that rows(0) and locate work alike; the
        // delete itself needs the concrete type.
        std::unique_ptr<CatalogueFrame> window;
        if (unit)
            window = std::make_unique<TFormjldw>(*d.data);
        else
            window = std::make_unique<TFormSffs>(*d.data);
        DataSet &rows = window->rows(0);
        QVERIFY(rows.locate("bh", {key}));
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        if (unit)
            static_cast<TFormjldw &>(*window).RemoveUnit();
        else
            static_cast<TFormSffs &>(*window).DeleteMethod();
        QCOMPARE(shown.texts, shownTexts);
        // For units only rows with is_delete 0 count, so a unit marked deleted counts as gone; a
        // method must be gone from sffs altogether.
        const QString remaining = unit ? "select count(*) from dw where bh=:k and is_delete=0"
                                       : "select count(*) from sffs where bh=:k";
        QCOMPARE(d.scalar(remaining, {{"k", key}}).toInt(), used ? 1 : 0);
        // The dataset keeps the row exactly when the database keeps it.
        QCOMPARE(rows.locate("bh", {key}), used);
    }

    void chargeRowsNamedElsewhereStay_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        // naming is an insert run before the window opens that makes another row name the one to
        // delete; for the category the type 904 set up in the test already names category 3.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("naming");
        QTest::addColumn<QString>("message");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            QTest::newRow(qPrintable(name + "category of a type"))
                << b << int(TFormXlbzflgl::CategoriesPage) << 3 << QString()
                << "该收费类别已经被使用，不能删除。";
            QTest::newRow(qPrintable(name + "type of a return bill's fee line"))
                << b << int(TFormXlbzflgl::TypesPage) << 904
                << "insert into sldxlclmx (dj_bh, mx_bh, clgg_bh, xlbz_bh, sl) "
                   "values (1, 0, 1, 904, 2)"
                << "该丢损收费类型已经被使用，不能删除。";
            QTest::newRow(qPrintable(name + "price of a contract"))
                << b << int(TFormXlbzflgl::PricesPage) << 2
                << "insert into zxpcbz (ht_bh, xl_bh, xljg) values (1, 2, 1.5)"
                << "该丢损收费标准已经被合同使用，不能删除。";
        }
    }
    void chargeRowsNamedElsewhereStay()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(QString, naming);
        QFETCH(QString, message);
        ConnectedData &d = data();
        // Type 904 is deleted and inserted again on every row, so a run that left it behind does
        // not clash, and it always points at category 3.
        d.rado().exec("delete from zflx where bh=904");
        d.rado().exec("insert into zflx (bh, zflx, zflb_bh) values (904, '试用', 3)");
        if (!naming.isEmpty())
            d.rado().exec(naming);
        auto *window = new TFormXlbzflgl(*d.data);
        window->setCurrentPage(page);
        // The page's dataset is used as an EditableQuery for keyField(), so one locate works on
        // all three pages.
        EditableQuery &rows = static_cast<EditableQuery &>(window->rows(page));
        QVERIFY(rows.locate(rows.keyField(), {key}));
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        window->onDeleteKey(page);
        // The question is answered yes, and then the refusal follows it; the row must still be
        // found.
        QCOMPARE(shown.texts, (QStringList{TFormXlbzflgl::deleteQuestion(), message}));
        QVERIFY(rows.locate(rows.keyField(), {key}));
        delete window;
    }

    void builtInMethodIsRefused_data() { addBackendRows(); }
    void builtInMethodIsRefused()
    {
        TFormSffs window(*data().data);
        // Method 1 is the one the test data treats as built in; it is refused with an error icon
        // before any question is asked.
        QVERIFY(window.ADOjldw.locate("bh", {1}));
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        window.DeleteMethod();
        QCOMPARE(shown.texts, QStringList{TFormSffs::builtInMessage()});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Error);
        QVERIFY(window.ADOjldw.locate("bh", {1}));
    }

    void warehouseCodesNeverRepeat_data()
    {
        // moment is the clock value; code is the expected text of WarehouseCode::format for
        // clockNumber(moment).
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("code");
        QTest::newRow("the day count starts")
            << QDateTime(QDate(1899, 12, 31), QTime(0, 0)) << "CK0001000000";
        QTest::newRow("noon of a present day")
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << "CK45356500000";
        QTest::newRow("a millionth of a day rounds")
            << QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 44)) << "CK45356000001";
    }
    void warehouseCodesNeverRepeat()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, code);
        const QString taken = code;
        // The predicate claims only the expected code as taken, so next() must pass over it.
        WarehouseCode codes([&taken](const QString &c) { return c == taken; });
        const qint64 number = WarehouseCode::clockNumber(moment);
        QCOMPARE(WarehouseCode::format(number), code);
        // The stored code is passed over, and the same moment never gives one code twice.
        QCOMPARE(codes.next(moment), WarehouseCode::format(number + 1));
        QCOMPARE(codes.next(moment), WarehouseCode::format(number + 2));
    }

    void warehousesAddedInOneMomentDiffer_data() { addBackendRows(); }
    void warehousesAddedInOneMomentDiffer()
    {
        ConnectedData &d = data();
        // Fixes the clock, so both rows and the later window get their codes at the same moment.
        Clock::setFixed(QDateTime(QDate(2026, 1, 8), QTime(9, 30, 15)));
        TFormCkzlgl window(*d.data);
        QStringList codes;
        for (const QString &name : {QStringLiteral("六合分仓"), QStringLiteral("溧水分仓")}) {
            window.appendRow();
            window.ADOck.fieldByName("ckmc")->setString(name);
            window.ADOck.post();
            codes << window.ADOck.fieldByName("ckbh")->asString();
        }
        QVERIFY(codes[0] != codes[1]);
        // Saving must store both codes, each exactly once.
        QVERIFY(window.SaveWarehouses());
        for (const QString &code : std::as_const(codes))
            QCOMPARE(d.scalar("select count(*) from ck where ckbh=:c", {{"c", code}}).toInt(), 1);
        // Another window at the same moment goes on after the stored codes.
        TFormCkzlgl later(*d.data);
        later.appendRow();
        later.ADOck.fieldByName("ckmc")->setString(QStringLiteral("高淳分仓"));
        later.ADOck.post();
        QVERIFY(!codes.contains(later.ADOck.fieldByName("ckbh")->asString()));
        later.ADOck.cancelUpdates();
    }

    // A code the clerk types is kept when it is free; only an empty one is made.
    void aTypedWarehouseCodeIsKept_data() { addBackendRows(); }
    void aTypedWarehouseCodeIsKept()
    {
        ConnectedData &d = data();
        // ShownMessages is made before the windows, so it records the refusal of the second save.
        ShownMessages shown;
        TFormCkzlgl window(*d.data);
        window.appendRow();
        window.ADOck.fieldByName("ckmc")->setString(QStringLiteral("栖霞分仓"));
        window.ADOck.fieldByName("ckbh")->setString(QStringLiteral("CK-QX03"));
        // The typed code is free, so the save keeps it as it is and stores the name under it.
        QVERIFY(window.SaveWarehouses());
        QCOMPARE(d.scalar("select ckmc from ck where ckbh=:c", {{"c", "CK-QX03"}}).toString(),
                 QStringLiteral("栖霞分仓"));
        // The same code again is refused, and nothing is written.
        TFormCkzlgl again(*d.data);
        again.appendRow();
        again.ADOck.fieldByName("ckmc")->setString(QStringLiteral("仙林分仓"));
        again.ADOck.fieldByName("ckbh")->setString(QStringLiteral("CK-QX03"));
        // The same code again is refused with a message naming it, and the second name is never
        // written.
        QVERIFY(!again.SaveWarehouses());
        QCOMPARE(shown.texts.value(0),
                 QStringLiteral("对不起，仓库编号“CK-QX03”已经存在，请重新输入！"));
        QCOMPARE(d.scalar("select count(*) from ck where ckmc=:n", {{"n", "仙林分仓"}}).toInt(), 0);
        again.ADOck.cancel();
        again.ADOck.cancelUpdates();
        // Deletes the stored code, so the test can run again and the next backend row starts
        // clean.
        d.rado().exec("delete from ck where ckbh='CK-QX03'");
    }

    // Three warehouses changed in the window while another operator deletes the middle one:
    // "保存" stores the first and the third, names the deleted one in its refusal, takes it out
    // of the list and leaves nothing waiting. On PostgreSQL a third connection holds the middle
    // row, so the delete and the save meet on it: the delete, first in line, goes first, and
    // the save finds the row gone.
    void aListSaveStoresAllButTheDeletedRow_data() { addBackendRows(); }
    void aListSaveStoresAllButTheDeletedRow()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &d = data();
        const QStringList names{QStringLiteral("城东库"), QStringLiteral("城南库"),
                                QStringLiteral("城西库")};
        QList<int> keys;
        // Three warehouses are inserted straight into the database; their new ids are the keys
        // used below.
        for (const QString &name : names)
            keys << d.rado()
                        .exec("insert into ck(ckbh,ckmc,status) values(:c,:n,'正常')",
                              {{"c", QStringLiteral("CK-") + name}, {"n", name}})
                        .newId.toInt();
        TFormCkzlgl window(*d.data);
        // Each row gets its own contact in the window; the changes stay in the window until
        // SaveWarehouses.
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY(window.ADOck.locate("ck_bh", {keys[i]}));
            window.ADOck.edit();
            window.ADOck.fieldByName("cgy")->setString(QStringLiteral("联系人%1").arg(i + 1));
            window.ADOck.post();
        }
        ShownMessages shown;
        // The other operator deletes the middle warehouse while SaveWarehouses runs, and the save
        // must report failure.
        QVERIFY(!savedWhileDeleted(d, backend, QStringLiteral("ck"), QStringLiteral("ck_bh"),
                                   keys[1], [&] { return window.SaveWarehouses(); }));
        QCOMPARE(shown.texts, QStringList{QStringLiteral(
                                  "仓库名称“城南库”：该记录已被其他操作员删除，不能保存。")});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Warning);
        // The first and the third rows were stored even though the middle one failed.
        for (int i : {0, 2})
            QCOMPARE(d.scalar("select cgy from ck where ck_bh=:k", {{"k", keys[i]}}).toString(),
                     QStringLiteral("联系人%1").arg(i + 1));
        QCOMPARE(d.scalar("select count(*) from ck where ck_bh=:k", {{"k", keys[1]}}).toInt(), 0);
        // The deleted row has left the dataset, and the third row still shows the contact it was
        // given.
        QVERIFY(!window.ADOck.locate("ck_bh", {keys[1]}));
        QVERIFY(window.ADOck.locate("ck_bh", {keys[2]}));
        QCOMPARE(window.ADOck.fieldByName("cgy")->asString(), QStringLiteral("联系人3"));
        // Nothing is left to lose: the window closes without a question, and a second "保存"
        // has nothing to store.
        QVERIFY(!window.HasChanges());
        shown.texts.clear();
        QVERIFY(window.SaveWarehouses());
        QVERIFY(shown.texts.isEmpty());
        // Removes the two warehouses left over; the middle one was already deleted.
        d.rado().exec("delete from ck where ck_bh in (:a,:b)", {{"a", keys[0]}, {"b", keys[2]}});
    }

    // A unit renamed in the units list while another operator deletes it: "保存" names the
    // unit in its refusal, the unit leaves the list, and the next unit renamed is saved.
    void aUnitDeletedMeanwhileIsNamedAndLeavesTheList_data() { addBackendRows(); }
    void aUnitDeletedMeanwhileIsNamedAndLeavesTheList()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &d = data();
        // Both names share one serial, so they are unique to this run and belong together.
        const QString gone = QStringLiteral("删除%1").arg(++m_serial);
        const QString kept = QStringLiteral("保留%1").arg(m_serial);
        QList<int> keys;
        for (const QString &name : {gone, kept})
            keys << d.rado()
                        .exec("insert into dw (dwmc, is_delete) values (:n, 0)", {{"n", name}})
                        .newId.toInt();
        TFormjldw window(*d.data);
        DataSet &rows = window.rows(0);
        // Renames a unit in the window and leaves it in edit, so the next SaveUnits has something
        // to store.
        const auto rename = [&](int key, const QString &name) {
            QVERIFY(rows.locate("bh", {key}));
            rows.edit();
            rows.fieldByName("dwmc")->setString(name);
        };
        rename(keys[0], gone + u'甲');
        ShownMessages shown;
        // SaveUnits returns nothing the test uses, so the lambda counts the save as good only when
        // no message was shown.
        QVERIFY(!savedWhileDeleted(d, backend, QStringLiteral("dw"), QStringLiteral("bh"), keys[0],
                                   [&] {
                                       window.SaveUnits();
                                       return shown.texts.isEmpty(); // a refusal is told
                                   }));
        QCOMPARE(
            shown.texts,
            QStringList{
                QStringLiteral("计量单位“%1甲”：该记录已被其他操作员删除，不能保存。").arg(gone)});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Warning);
        // The deleted unit has left the list and is gone from the database.
        QVERIFY(!rows.locate("bh", {keys[0]}));
        QCOMPARE(d.scalar("select count(*) from dw where bh=:k", {{"k", keys[0]}}).toInt(), 0);
        shown.texts.clear();
        // After the refusal the window still saves: the other unit's new name is stored and
        // nothing is said.
        rename(keys[1], kept + u'乙');
        window.SaveUnits();
        QVERIFY(shown.texts.isEmpty());
        QCOMPARE(d.scalar("select dwmc from dw where bh=:k", {{"k", keys[1]}}).toString(),
                 kept + u'乙');
        // Removes the second unit so that the next run starts clean.
        d.rado().exec("delete from dw where bh=:k", {{"k", keys[1]}});
    }

    // Typing past the code's length is refused once, in the words every text box uses, naming
    // the box the clerk types in; the box goes back to what the row holds.
    void aTooLongWarehouseCodeNamesItsBox_data() { addBackendRows(); }
    void aTooLongWarehouseCodeNamesItsBox()
    {
        ConnectedData &d = data();
        TFormCkzlgl window(*d.data);
        // With no declared length there is no limit to pass, so the test is skipped.
        if (window.ADOck.fieldByName("ckbh")->size() == 0)
            QSKIP("this backend declares no length for its text columns");
        window.appendRow();
        QLineEdit *code = nullptr;
        // Finds the code box through the label that names it; the label's buddy is the line edit.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("仓库编号"))
                code = qobject_cast<QLineEdit *>(label->buddy());
        QVERIFY(code);
        ShownMessages shown;
        // 20 bytes fit; the last character would make 22.
        for (QChar c : QStringLiteral("CK-QX03-栖霞区仙林分仓")) {
            // Each character is sent as its own key event with that text, as typing would.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(code, &key);
        }
        QCOMPARE(shown.texts, QStringList{QStringLiteral(
                                  "“仓库编号”的内容太长，最多20个字节（一个汉字占2个字节）！")});
        QCOMPARE(shown.shown.first().icon, Messages::Icon::Warning);
        // The box keeps the characters that fit, and the row's field holds the same text.
        QCOMPARE(code->text(), QStringLiteral("CK-QX03-栖霞区仙林分"));
        QCOMPARE(window.ADOck.fieldByName("ckbh")->asString(), code->text());
        // Cancels the new row so that nothing is posted.
        window.ADOck.cancel();
    }

    void discardingAndCancellingKeepsTheWarehouse_data() { addBackendRows(); }
    void discardingAndCancellingKeepsTheWarehouse()
    {
        ConnectedData &d = data();
        auto *window = new TFormCkzlgl(*d.data);
        // Warehouse 2 starts with the normal status in the test data; the check at the end reads
        // it back.
        QVERIFY(window->ADOck.locate("ck_bh", {2}));
        ShownMessages shown;
        shown.answer = Messages::Answer::Yes;
        // The status question is answered yes, so the row in the window becomes the discarded
        // status.
        window->SetStatus(false);
        QCOMPARE(window->ADOck.fieldByName("status")->asString(), QStringLiteral("废弃"));
        // The close question is answered no, so close() goes ahead without saving and the database
        // keeps the old status.
        shown.answer = Messages::Answer::No;
        QVERIFY(window->close());
        QCOMPARE(d.scalar("select status from ck where ck_bh=2").toString(),
                 QStringLiteral("正常"));
    }

    void vehiclesSayTheyAreSavedOnlyAfterASave_data() { addBackendRows(); }
    void vehiclesSayTheyAreSavedOnlyAfterASave()
    {
        ConnectedData &d = data();
        TFormClgl window(*d.data);
        ShownMessages shown;
        // With no row to save, SaveRow fails and says nothing.
        QVERIFY(!window.SaveRow());
        QVERIFY(shown.texts.isEmpty());
        window.appendRow();
        window.ADOQuery.fieldByName("cz")->setString(QStringLiteral("钱勇"));
        window.ADOQuery.fieldByName("cdw")->setInteger(8);
        // A new vehicle without a plate is refused with the plate message; once the plate is set,
        // the same row saves and reports success.
        QVERIFY(!window.SaveRow());
        QCOMPARE(shown.texts, QStringList{QStringLiteral("车牌号字段不能为空")});
        window.ADOQuery.fieldByName("cph")->setString(QStringLiteral("苏A5G903"));
        QVERIFY(window.SaveRow());
        QCOMPARE(shown.texts.last(), QStringLiteral("车辆信息保存成功！"));
        QCOMPARE(d.scalar("select count(*) from yscl where cph='苏A5G903'").toInt(), 1);
    }

    // Trips name their vehicle by plate: a vehicle saved with a plate another vehicle bears is
    // refused, nothing written; one saved again with its own plate goes.
    void aPlateAnotherVehicleBearsIsRefused_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("vehicle"); // 0: a new one
        QTest::addColumn<QString>("plate");
        QTest::addColumn<bool>("saved");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            // Vehicle 2 already bears the plate used here; vehicle 1 bears a different one.
            QTest::newRow(qPrintable(name + "new vehicle, another's plate"))
                << b << 0 << QStringLiteral("苏A8K517") << false;
            QTest::newRow(qPrintable(name + "vehicle given another's plate"))
                << b << 1 << QStringLiteral("苏A8K517") << false;
            QTest::newRow(qPrintable(name + "vehicle keeping its own plate"))
                << b << 2 << QStringLiteral("苏A8K517") << true;
        }
    }
    void aPlateAnotherVehicleBearsIsRefused()
    {
        QFETCH(int, vehicle);
        QFETCH(QString, plate);
        QFETCH(bool, saved);
        ConnectedData &d = data();
        // Vehicle 1's plate and the table's row count are read first, so the test can show that
        // nothing else changed.
        const QString before = d.scalar("select cph from yscl where cl_bh=1").toString();
        const int count = d.scalar("select count(*) from yscl").toInt();
        TFormClgl window(*d.data);
        ShownMessages shown;
        // Case 0 appends a new vehicle with its required fields; otherwise an existing vehicle is
        // put in edit.
        if (vehicle == 0) {
            window.appendRow();
            window.ADOQuery.fieldByName("cz")->setString(QStringLiteral("钱勇"));
            window.ADOQuery.fieldByName("cdw")->setInteger(8);
        } else {
            QVERIFY(window.ADOQuery.locate("cl_bh", {vehicle}));
            window.ADOQuery.edit();
        }
        window.ADOQuery.fieldByName("cph")->setString(plate);
        QCOMPARE(window.SaveRow(), saved);
        // A refused save shows the plate-taken text for this plate; a good one shows the success
        // text.
        QCOMPARE(shown.texts, QStringList{saved ? QStringLiteral("车辆信息保存成功！")
                                                : vehicleplates::taken(plate)});
        // In every case exactly one vehicle bears the plate afterwards, and the row count and
        // vehicle 1's plate are unchanged.
        QCOMPARE(d.scalar("select count(*) from yscl where cph=:p", {{"p", plate}}).toInt(), 1);
        QCOMPARE(d.scalar("select count(*) from yscl").toInt(), count);
        QCOMPARE(d.scalar("select cph from yscl where cl_bh=1").toString(), before);
        window.ADOQuery.cancel();
    }

    // Two operators save a new vehicle of one plate at the same moment: one is stored, the
    // other refused by the plate. On PostgreSQL a third connection holds a vehicle's row until
    // both saves wait, so they meet; on SQLite the writers take turns.
    void twoOperatorsSavingOnePlate_data() { addBackendRows(); }
    void twoOperatorsSavingOnePlate()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &d = data();
        // A plate made unique by m_serial, so this test's rows never meet those of earlier runs.
        const QString plate = QStringLiteral("苏A%1Q77").arg(++m_serial);
        const ConnectionOptions options = d.server->options();
        bool saved[2] = {};
        QStringList said[2];
        // Without PostgreSQL the two saves run one after the other: the first is stored and the
        // second is refused.
        if (backend != TestServer::Backend::Postgres) {
            for (int i = 0; i < 2; ++i)
                saved[i] = vehicleSaved(options, plate, said[i]);
        } else {
            std::atomic<bool> held = false, bothWaited = false;
            std::thread holder([&] {
                const auto hold = d.server->connect();
                hold->begin();
                // Holds vehicle 1's row; the hold is released only once LockWatch sees two
                // sessions waiting, so both saves are under way before either can finish.
                hold->exec("update yscl set cz=cz where cl_bh=1");
                held = true;
                bothWaited = LockWatch(*d.server).waiting(2);
                releaseHold(*hold);
            });
            // The savers start only after the hold is taken.
            QTRY_VERIFY(held);
            std::thread first([&] { saved[0] = vehicleSaved(options, plate, said[0]); });
            std::thread second([&] { saved[1] = vehicleSaved(options, plate, said[1]); });
            holder.join();
            first.join();
            second.join();
            QVERIFY(bothWaited);
        }
        // Exactly one save is stored; the other one (index 1 if the first was stored, else 0)
        // heard only the plate-taken text.
        QCOMPARE(int(saved[0]) + int(saved[1]), 1);
        QCOMPARE(said[saved[0] ? 1 : 0], QStringList{vehicleplates::taken(plate)});
        QCOMPARE(d.scalar("select count(*) from yscl where cph=:p", {{"p", plate}}).toInt(), 1);
        // Removes the stored vehicle so that the plate can be used again.
        d.rado().exec("delete from yscl where cph=:p", {{"p", plate}});
    }

    void chargeCatalogueKeepsItsRowsAndTexts_data() { addBackendRows(); }
    void chargeCatalogueKeepsItsRowsAndTexts()
    {
        ConnectedData &d = data();
        auto *window = new TFormXlbzflgl(*d.data);
        // A new category is posted first, so the types page can name it through its lookup.
        window->ADOlb.append();
        window->ADOlb.fieldByName("zflb")->setString(QStringLiteral("运输损坏"));
        window->ADOlb.post();
        window->setCurrentPage(TFormXlbzflgl::TypesPage);
        QVERIFY(window->ADO_lookup_lb.locate("zflb", {QStringLiteral("运输损坏")}));
        window->ADOlx.append();
        window->ADOlx.fieldByName("zflx")->setString(QStringLiteral("变形报废"));
        window->ADOlx.fieldByName("F_lbmc")->setString(QStringLiteral("运输损坏"));
        // The value is typed with spaces at both ends; the stored text must come back without
        // them.
        window->ADOlx.fieldByName("sfzdjs")->setString(QStringLiteral(" 件数乘每件单位数量 "));
        // Changing page posts the type in insert, as the trailing comment says.
        window->setCurrentPage(TFormXlbzflgl::PricesPage); // posts the type
        QCOMPARE(d.scalar("select sfzdjs from zflx where zflx='变形报废'").toString(),
                 QStringLiteral("件数乘每件单位数量"));
        QVERIFY(window->ADO_LB_LX.locate("zflx", {QStringLiteral("变形报废")}));
        window->ADO_xlbz.append();
        // The price names its material and type by text; the join at the end checks the keys they
        // turned into.
        window->ADO_xlbz.fieldByName("F_clmc")->setString(QStringLiteral("扣件"));
        window->ADO_xlbz.fieldByName("F_xlmc")->setString(QStringLiteral("变形报废"));
        window->ADO_xlbz.fieldByName("xljg")->setInteger(4);
        // Leaving the prices page keeps the price in Insert; only closing the window posts it.
        window->setCurrentPage(TFormXlbzflgl::CategoriesPage); // leaves the price in edit
        QCOMPARE(window->ADO_xlbz.state(), DataSetState::Insert);
        QVERIFY(window->close()); // posts it
        QCOMPARE(d.scalar("select count(*) from xlbz x join zflx t on t.bh=x.lx_bh "
                          "where t.zflx='变形报废' and x.cl_bh=2")
                     .toInt(),
                 1);
    }

    void transportTemplatesPrintTheirLists_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("vehicles");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("printed");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b) + QStringLiteral(": ");
            QTest::newRow(qPrintable(name + "regional freight"))
                << b << false << 99902 << QStringList{"浦口区", "35", "共3个区域"};
            QTest::newRow(qPrintable(name + "vehicles"))
                << b << true << 99938 << QStringList{"苏A3D286", "孙海波", "服务费、风险金"};
        }
    }
    void transportTemplatesPrintTheirLists()
    {
        // vehicles picks the vehicle list over the regional freight window; number is the report
        // file read back; printed lists texts that must appear in it.
        QFETCH(bool, vehicles);
        QFETCH(int, number);
        QFETCH(QStringList, printed);
        ConnectedData &d = data();
        std::unique_ptr<TransportListWindow> window;
        if (vehicles)
            window = std::make_unique<TFormClgl>(*d.data);
        else
            window = std::make_unique<TFormNbysbz>(*d.data);
        // HandReport prepares the report; printedTexts then reads the texts printed with the
        // template of the given number in QINTRA_REPORT_DIR.
        window->HandReport();
        const QStringList texts = printedTexts(
            d.data->ACReport(), QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
        for (const QString &text : printed)
            QVERIFY2(texts.contains(text), qPrintable(text + " / " + texts.join(u'|')));
    }

    // Pictures of the windows with the demonstration company, for a look by eye:
    // QINTRA_SCREENSHOTS names the folder.
    void screenshots()
    {
        // Not data-driven: it opens its own SQLite connection and needs no backend column.
        const ScreenshotFolder screenshots;
        const QString dir = screenshots.path();
        ConnectedData d(TestServer::Backend::Sqlite);
        TFormWzflgl materials(*d.data);
        TFormXlbzflgl charges(*d.data);
        TFormCkzlgl warehouses(*d.data);
        TFormClgl vehicles(*d.data);
        // Each shot pairs a window with a page and a file name; a window appears once for each of
        // its pages.
        const struct {
            CatalogueFrame *window;
            int page;
            const char *file;
        } shots[] = {
            {&materials, TFormWzflgl::NamesPage, "materials-names.png"},
            {&materials, TFormWzflgl::SpecificationsPage, "materials-specifications.png"},
            {&charges, TFormXlbzflgl::TypesPage, "charges-types.png"},
            {&charges, TFormXlbzflgl::PricesPage, "charges-prices.png"},
            {&warehouses, 0, "warehouses.png"},
            {&vehicles, 0, "vehicles.png"},
        };
        for (const auto &shot : shots) {
            shot.window->show();
            shot.window->setCurrentPage(shot.page);
            QVERIFY(QTest::qWaitForWindowExposed(shot.window));
            // Waits a short time after exposure so the page can finish painting before it is
            // grabbed.
            QTest::qWait(50);
            QVERIFY(shot.window->grab().save(QDir(dir).filePath(QLatin1String(shot.file))));
        }
    }

private:
    // QFETCH needs a "backend" column in the current test's data; at() throws when no connection
    // was opened for that name.
    ConnectedData &data()
    {
        QFETCH(TestServer::Backend, backend);
        return *m_data.at(TestServer::backendName(backend));
    }

    // Owns one ConnectedData per backend name, from initTestCase to cleanupTestCase.
    std::map<QString, std::unique_ptr<ConnectedData>> m_data;
    // Grows through the whole run and is never reset, so names built from it stay unique across
    // tests and backends.
    int m_serial = 0;
};

QINTRA_TEST(TestCatalogues)
#include "tst_catalogues.moc"
