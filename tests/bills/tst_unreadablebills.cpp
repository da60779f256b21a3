#include "billfigures.h"
#include "billregistration.h"
#include "billsearchwindow.h"
#include "billtexts.h"
#include "billwindow.h"
#include "decimaltext.h"
#include "directconnection.h"
#include "feelines.h"
#include "fieldvalue.h"
#include "menuwindows.h"
#include "savedbill.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "stockrule.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace
{

// The demonstration company, its operator the administrator.
struct DemoCompany : ConnectedData {
    explicit DemoCompany(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        data->loginState().setAdministrator();
    }
};

// A figure of a saved bill that is not a number: the bill's line pieces (a stock count's
// difference), a fee of its line where the kind keeps fee lines, or its internal freight where
// it keeps a transport row; every kind of the bill kinds' table has the cases it holds.
struct Case {
    const BillKind *kind;
    enum Figure { Line, Fee, Freight } figure;

    static QList<Case> all()
    {
        QList<Case> cases;
        for (const BillKind &k : billkinds::all()) {
            cases.append({&k, Line});
            if (k.feeLines)
                cases.append({&k, Fee});
            if (!k.warehouseBill())
                cases.append({&k, Freight});
        }
        return cases;
    }

    QString name() const
    {
        static const char *const shown[] = {"", " 杂费", " 内部运费"};
        return QString::fromUtf8(kind->caption) + QString::fromUtf8(shown[figure]);
    }
    QString table() const
    {
        return QLatin1String(figure == Line  ? kind->lines
                             : figure == Fee ? kind->feeLines
                                             : "nbys");
    }
    bool count() const { return kind->id == BillKind::StockCount && figure == Line; }
    QString column() const
    {
        return figure == Freight ? QStringLiteral("yf")
               : count()         ? QStringLiteral("sy_sl")
                                 : QStringLiteral("sl");
    }
    // Where the operator types: a stock count's counted pieces, its difference worked out
    // from them.
    QString typedInto() const { return count() ? QStringLiteral("kc_sl") : column(); }
    // The saved bill's rows of the table, its transport row the only one written with that
    // key when the figure is written.
    QString rows() const { return QStringLiteral("dj_bh=%1").arg(savedbill::Saved); }
    // What the save stored where the operator typed and in the figure's place.
    ResultSet stored(RemoteConnection &rado) const
    {
        return rado.query(QStringLiteral("select %1,%2 from %3 where %4%5")
                              .arg(typedInto(), column(), table(), rows(),
                                   figure == Freight ? QStringLiteral(" and djlx=:lx") : QString()),
                          {{QStringLiteral("lx"), QLatin1String(kind->prefix)}});
    }
    // What the operator types in the figure's place: fewer pieces than the bill a return
    // gives back holds.
    QString typed() const
    {
        return figure == Freight ? QStringLiteral("45.5") : QStringLiteral("3");
    }
    // What the figure's place holds after the save, where the warehouse held `book` pieces of
    // the line's specification before the bill: a stock count's difference from them.
    QString saved(qint64 book) const
    {
        return count() ? QString::number(typed().toLongLong() - book) : typed();
    }
};

// The pieces of the saved line's specification in its warehouse, as the stock rule counts them.
qint64 bookStock(RemoteConnection &rado)
{
    const ResultSet r = rado.query(QStringLiteral("select sl from (%1) s where s.clgg_bh=1")
                                       .arg(StockRule().perSpecification()),
                                   {{QStringLiteral("ck_bh"), savedbill::Warehouse}});
    return fieldvalue::toDecimal(r.rows.value(0).value(0)).rounded(0).toInt64Truncated();
}

// The bill a return kind gives back from, which its save checks the pieces against.
const BillKind *sourceOf(const BillKind &k)
{
    return k.id == BillKind::StorageReturn    ? &billkinds::of(BillKind::Storage)
           : k.id == BillKind::SubleaseReturn ? &billkinds::of(BillKind::SubleaseIn)
                                              : nullptr;
}

// The window of `k`, opened as the menu opens it, showing the saved bill.
std::unique_ptr<QWidget> showSaved(const BillKind &k, Tdata &data)
{
    std::unique_ptr<QWidget> window = openWindow(QLatin1String(k.windowClass), data);
    if (auto *w = dynamic_cast<BillWindow *>(window.get()))
        w->showDocument(savedbill::Saved);
    return window;
}

// The text the window's grid shows in the first line under `caption`; a null text where the grid
// has no such column.
QString gridText(BillWindow &w, const QString &caption)
{
    TQLDBGrid &grid = *w.QLDBGrid1;
    for (int c = 0; c < grid.Columns().Count(); ++c)
        if (grid.Columns()[c]->TitleCaption() == caption)
            return grid.model()->index(0, c).data().toString();
    return QString();
}

// What a line works out of its pieces: the settlement quantity, its weight, and a trade bill's
// quantity and amount, where the kind has them.
const char *const workedFromPieces[] = {"F_jssl", "F_CL_ZL", "sl_sl", "je"};

} // namespace

// A bill whose figure is not a finite number (typed into the database by hand, as each backend
// keeps one) reaches its window as no figure: the window names the bill when it shows it, for
// every kind of bill the menu opens, shows nothing it would work out of it, and its save waits
// for the operator's figure rather than write none or 0 in its place. A figure the window works
// out of readable ones keeps its places.
class TestUnreadableBills : public QObject
{
    Q_OBJECT

    ServersByBackend<DemoCompany> companies;

private slots:
    void initTestCase() { registerBillWindows(); }

    void windowNamesTheBill_data()
    {
        QStringList names;
        for (const Case &c : Case::all())
            names << c.name();
        unreadablefigures::addRows("bill", names);
    }

    void windowNamesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, bill);
        const Case c = Case::all().at(bill);
        const BillKind &k = *c.kind;
        DemoCompany &db = companies.of(backend);
        const qint64 book = bookStock(db.rado());
        // The book stock of the demonstration's warehouse is not 0, so a count that took none as
        // its book pieces would show.
        QVERIFY(!c.count() || book != 0);
        QList<const BillKind *> written{&k};
        savedbill::insertBill(db.rado(), k);
        const auto removed = qScopeGuard([&] {
            for (const BillKind *w : written)
                savedbill::deleteBill(db.rado(), *w);
        });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const bool held =
            unreadablefigures::write(*db.server, figure, c.table(), c.column(), c.rows());
        if (const BillKind *source = sourceOf(k)) {
            savedbill::insertBill(db.rado(), *source);
            written << source;
        }
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        ShownMessages boxes;
        const std::unique_ptr<QWidget> window = showSaved(k, *db.data);
        auto *w = dynamic_cast<BillWindow *>(window.get());
        QVERIFY(w);
        const QStringList named{savedbill::number(k)};
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Show)});

        // Saved as it stands, the figure shown empty is refused and stays as it was stored; a
        // figure typed in its place is saved. A stock count saves the difference of the pieces
        // counted and its book pieces, which its line, stored without, takes when the pieces
        // are typed: the stock before the count, not one that counts its unreadable difference.
        BillFrame &frame = w->bill();
        const QString shown = c.figure == Case::Freight ? QStringLiteral("内部运费")
                              : c.figure == Case::Fee   ? FeeLines::fieldName(1)
                              : c.count()               ? QStringLiteral("F_sy_sl")
                                                        : c.column();
        if (c.figure == Case::Freight)
            QCOMPARE(w->internalFreightEdit->text(), QString());
        else
            QVERIFY2(frame.ADO_mx().fieldByName(shown)->isNull(), qPrintable(shown));
        // Nor is what the line works out of its pieces a figure: never a 0 of them.
        if (c.figure == Case::Line) {
            for (const char *worked : workedFromPieces)
                if (const Field *f = frame.ADO_mx().findField(QLatin1String(worked)))
                    QVERIFY2(f->isNull(), worked);
            QVERIFY(gridText(*w, QStringLiteral("结算数量")).isEmpty());
        }
        const billfigures::Scope spoiled{{c.table()}, 0, 0, 0};
        boxes.texts.clear();
        w->modifyClick();
        w->saveClick();
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(named, billfigures::Stops::Save)});
        QCOMPARE(billfigures::unreadableBills(db.rado(), spoiled), named);

        boxes.texts.clear();
        if (c.figure == Case::Freight) {
            QTest::keyClicks(w->internalFreightEdit, c.typed());
        } else {
            frame.ADO_mx().first();
            frame.ADO_mx().edit();
            frame.ADO_mx()
                .fieldByName(c.figure == Case::Fee ? shown : c.typedInto())
                ->setText(c.typed());
            frame.ADO_mx().post();
        }
        w->saveClick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        QVERIFY(!frame.DataChanged());
        QCOMPARE(billfigures::unreadableBills(db.rado(), spoiled), QStringList());
        const ResultSet stored = c.stored(db.rado());
        QCOMPARE(stored.rows.size(), 1);
        QCOMPARE(fieldvalue::toDecimal(stored.rows[0][0]).normalized().toString(), c.typed());
        QCOMPARE(fieldvalue::toDecimal(stored.rows[0][1]).normalized().toString(), c.saved(book));
    }

    // A line's settlement quantity, its pieces × its material's factor, which nothing rounds,
    // keeps every place up to eight: 5 pieces of 18.011106 show 90.05553 and the settlement
    // unit in the grid and on the printout, and again once the bill is saved; a trade bill's
    // quantity too, its amount that of the whole quantity.
    void settlementQuantityKeepsItsPlaces_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("bill");
        for (TestServer::Backend b : TestServer::backends())
            for (const BillKind &k : billkinds::all())
                if (k.id != BillKind::StockCount) // counts pieces, settles none
                    QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), k.caption)
                        << b << int(k.id);
    }
    void settlementQuantityKeepsItsPlaces()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, bill);
        const BillKind &k = billkinds::of(BillKind::Id(bill));
        DemoCompany &db = companies.of(backend);
        const QVariant factor =
            db.scalar(QStringLiteral("select cs from clbz where clgg_bh=1")); // 5 pieces a line
        db.rado().exec(QStringLiteral("update clbz set cs=:cs where clgg_bh=1"),
                       {{QStringLiteral("cs"), decimalValue("18.011106")}});
        QList<const BillKind *> written{&k};
        savedbill::insertBill(db.rado(), k);
        if (const BillKind *source = sourceOf(k)) {
            savedbill::insertBill(db.rado(), *source);
            written << source;
        }
        const auto putBack = qScopeGuard([&] {
            for (const BillKind *w : written)
                savedbill::deleteBill(db.rado(), *w);
            db.rado().exec(QStringLiteral("update clbz set cs=:cs where clgg_bh=1"),
                           {{QStringLiteral("cs"), factor}});
        });

        ShownMessages boxes;
        const std::unique_ptr<QWidget> window = showSaved(k, *db.data);
        auto *w = dynamic_cast<BillWindow *>(window.get());
        QVERIFY(w);
        BillFrame &frame = w->bill();
        const QString settled =
            QStringLiteral("90.05553") + frame.ADO_mx().fieldByName("F_jsdw")->asString();
        const bool trade = k.id == BillKind::Purchase || k.id == BillKind::Sale;
        const auto verifyShown = [&] {
            frame.ADO_mx().first();
            QCOMPARE(frame.ADO_mx().fieldByName("F_jssl")->asString(), settled);
            const QString cell = gridText(*w, QStringLiteral("结算数量"));
            QVERIFY(cell.isNull() || cell == settled);
            QCOMPARE(frame.ADO_mx().fieldByName("F_CL_ZL")->asDecimal(),
                     dec("90.05553") * fieldvalue::toDecimal(db.scalar(
                                           QStringLiteral("select zl from clbz where clgg_bh=1"))));
            if (trade) {
                QCOMPARE(frame.ADO_mx().fieldByName("sl_sl")->asDecimal(), dec("90.05553"));
                QCOMPARE(frame.ADO_mx().fieldByName("je")->asMoney().toString(),
                         QStringLiteral("1080.67")); // 90.05553 × 12
            }
        };
        verifyShown();
        if (QTest::currentTestFailed())
            return;
        w->modifyClick();
        w->saveClick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        w->LoadBill(savedbill::Saved);
        verifyShown();
        if (QTest::currentTestFailed())
            return;

        frame.handReport();
        QString error;
        const QString printed = printedText(*db.data, k.reportTemplate, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QFile layout(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(k.reportTemplate));
        QVERIFY(layout.open(QIODevice::ReadOnly));
        if (layout.readAll().contains("[F_jssl"))
            QVERIFY2(printed.contains(settled), qPrintable(printed));
        if (trade)
            QVERIFY2(printed.contains(QStringLiteral("1,080.67")), qPrintable(printed));
    }

    // A line's pieces written beside the program with more places than the column keeps (SQLite
    // keeps what it is given) reach the window cut to four places: a save of the bill, which
    // writes its lines anew, would store another figure than the database holds though the
    // operator changed none. He is asked first, naming the figure and what it would become;
    // "否" stores nothing, "是" saves.
    void cutFigureAskedBeforeTheSave_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("bill");
        QTest::addColumn<bool>("accepted");
        const QList<Case> cases = Case::all();
        for (TestServer::Backend backend : TestServer::backends())
            for (int c = 0; c < cases.size(); ++c)
                if (cases[c].figure == Case::Line && !cases[c].count())
                    for (const bool accepted : {false, true})
                        QTest::addRow("%s %s %s", qPrintable(TestServer::backendName(backend)),
                                      qPrintable(cases[c].name()), accepted ? "是" : "否")
                            << backend << c << accepted;
    }

    void cutFigureAskedBeforeTheSave()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, bill);
        QFETCH(bool, accepted);
        if (backend != TestServer::Backend::Sqlite)
            QSKIP("PostgreSQL keeps no more places than its column's");
        const Case c = Case::all().at(bill);
        const BillKind &k = *c.kind;
        DemoCompany &db = companies.of(backend);
        QList<const BillKind *> written{&k};
        savedbill::insertBill(db.rado(), k);
        if (const BillKind *source = sourceOf(k)) {
            savedbill::insertBill(db.rado(), *source);
            written << source;
        }
        const auto removed = qScopeGuard([&] {
            for (const BillKind *w : written)
                savedbill::deleteBill(db.rado(), *w);
        });
        DirectConnection(*db.server)
            .exec(QStringLiteral("update %1 set sl=1.23456 where %2").arg(c.table(), c.rows()));
        const auto storedText = [&] {
            return db.rado()
                .query(QStringLiteral("select cast(sl as varchar(60)) from %1 where %2")
                           .arg(c.table(), c.rows()))
                .rows.value(0)
                .value(0)
                .toString();
        };
        QCOMPARE(storedText(), QStringLiteral("1.23456"));

        // What the save would store: the column's four places, or whole pieces for a transfer.
        const QString stores =
            k.id == BillKind::Transfer ? QStringLiteral("1") : QStringLiteral("1.2346");
        ShownMessages boxes;
        boxes.answer = accepted ? Messages::Answer::Yes : Messages::Answer::No;
        const std::unique_ptr<QWidget> window = showSaved(k, *db.data);
        auto *w = dynamic_cast<BillWindow *>(window.get());
        QVERIFY(w);
        QCOMPARE(boxes.texts, QStringList());
        w->modifyClick();
        w->saveClick();
        const QString question = boxes.texts.value(0);
        QVERIFY2(question.contains(QStringLiteral("第1行的数量 1.23456 将存为 ") + stores),
                 qPrintable(question));
        QCOMPARE(boxes.shown.first().icon, Messages::Icon::Question);
        if (!accepted) {
            QCOMPARE(boxes.texts.size(), 1);
            QCOMPARE(storedText(), QStringLiteral("1.23456"));
            return;
        }
        QCOMPARE(boxes.texts.mid(1), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(storedText(), stores);
    }

    void anotherBillStopsTheCount_data()
    {
        unreadablefigures::addRows("warehouse", {"its warehouse", "another warehouse"});
    }

    // A stock count leaves only its own lines out of the stock it compares with: a purchase of
    // its warehouse and specification, of the same key as the count, whose pieces are not a
    // number still stops it, named, after the count's pieces are typed; once corrected, the
    // count is saved. Such a purchase of another warehouse is none of the count's: the count
    // is saved at once, its difference from its own warehouse's stock.
    void anotherBillStopsTheCount()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, warehouse);
        const bool elsewhere = warehouse == 1;
        DemoCompany &db = companies.of(backend);
        const BillKind &count = billkinds::of(BillKind::StockCount);
        const BillKind &purchase = billkinds::of(BillKind::Purchase);
        const qint64 book = bookStock(db.rado());
        savedbill::insertBill(db.rado(), count);
        savedbill::insertBill(db.rado(), purchase);
        if (elsewhere)
            db.rado().exec(QStringLiteral("update %1 set ck_bh=:c where dj_bh=:b")
                               .arg(QLatin1String(purchase.header)),
                           {{"c", savedbill::Warehouse + 1}, {"b", savedbill::Saved}});
        const auto removed = qScopeGuard([&] {
            savedbill::deleteBill(db.rado(), count);
            savedbill::deleteBill(db.rado(), purchase);
        });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const QString rows = QStringLiteral("dj_bh=%1").arg(savedbill::Saved);
        const bool held =
            unreadablefigures::write(*db.server, figure, QLatin1String(count.lines), "sy_sl", rows);
        QCOMPARE(
            unreadablefigures::write(*db.server, figure, QLatin1String(purchase.lines), "sl", rows),
            held);
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        ShownMessages boxes;
        const std::unique_ptr<QWidget> window = showSaved(count, *db.data);
        auto *w = dynamic_cast<BillWindow *>(window.get());
        QVERIFY(w);
        const QStringList own{savedbill::number(count)};
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(own, billfigures::Stops::Show)});
        boxes.texts.clear();
        w->modifyClick();
        DataSet &lines = w->bill().ADO_mx();
        lines.first();
        lines.edit();
        lines.fieldByName("kc_sl")->setText("3");
        lines.post();
        w->saveClick();
        const billfigures::Scope counts{{QLatin1String(count.lines)}, 0, 0, 0};
        if (elsewhere) {
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
            QCOMPARE(billfigures::unreadableBills(db.rado(), counts), QStringList());
            const ResultSet saved = db.rado().query(QStringLiteral("select sy_sl from %1 where %2")
                                                        .arg(QLatin1String(count.lines), rows));
            QCOMPARE(fieldvalue::toDecimal(saved.rows.value(0).value(0)).normalized().toString(),
                     QString::number(3 - book));
            return;
        }
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {savedbill::number(purchase)}, billfigures::Stops::Count)});
        QCOMPARE(billfigures::unreadableBills(db.rado(), counts), own);

        boxes.texts.clear();
        db.rado().exec(
            QStringLiteral("update %1 set sl=5 where %2").arg(QLatin1String(purchase.lines), rows));
        w->saveClick();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(billfigures::unreadableBills(db.rado(), counts), QStringList());
    }

    // 材料单据高级查找 lists the line's pieces empty: the search of the kind names that bill
    // alone among the kind's bills it lists.
    void searchNamesTheBill_data()
    {
        QStringList cases;
        for (const billsearch::Kind &k : billsearch::kinds())
            cases << QString::fromUtf8(k.typeItem);
        unreadablefigures::addRows("bill", cases);
    }

    void searchNamesTheBill()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, bill);
        const billsearch::Kind &searched = billsearch::kinds().at(bill);
        const BillKind &k = billkinds::of(searched.bill);
        DemoCompany &db = companies.of(backend);
        savedbill::insertBill(db.rado(), k);
        const auto removed = qScopeGuard([&] { savedbill::deleteBill(db.rado(), k); });
        const unreadablefigures::Kind &figure = unreadablefigures::kinds[kind];
        const bool held = unreadablefigures::write(
            *db.server, figure, QLatin1String(k.lines), QStringLiteral("sl"),
            QStringLiteral("dj_bh=%1").arg(savedbill::Saved));
        QCOMPARE(held, unreadablefigures::held(backend, figure));
        if (!held)
            return;

        ShownMessages boxes;
        TFormcldjgjcao w(*db.data, nullptr);
        w.ComboDjlx->setCurrentIndex(w.ComboDjlx->findData(searched.lx));
        w.Find();
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {savedbill::number(k)}, billfigures::Stops::Show)});
        QVERIFY(w.Results.locate("djbh", {savedbill::number(k)}));
        QVERIFY(w.Results.fieldByName("sl")->isNull());
    }
};

QINTRA_TEST(TestUnreadableBills)
#include "tst_unreadablebills.moc"
