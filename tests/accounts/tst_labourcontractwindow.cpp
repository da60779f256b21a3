/*
 * Tests the labour contract window against each test backend, with the clock fixed for every test.
 * The `contracts` helper seeds two contracts with their fee standards. `pickIn`, or a test's own
 * `showModal` lambda, answers the finder dialog without a user. ShownMessages collects the message
 * boxes shown. Each test drives the window through its header and standards data sets and its
 * save, find and remove clicks. It then checks the messages, whether the window closed (a QPointer
 * turning null) and what the database holds.
 */
#include "accountfinder.h"
#include "billfigures.h"
#include "cataloguechanges.h"
#include "clock.h"
#include "field.h"
#include "fieldvalue.h"
#include "grid.h"
#include "labourcontractwindow.h"
#include "labourfixture.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace
{

// "查询" picks the contract `picked` holds when the finder opens.
void pickIn(TFormNblwht &w, const int &picked)
{
    // The finder dialog opened by findClick is answered here instead of being shown. `picked` is
    // captured by reference, so the caller can change it between findClick calls. The referenced
    // int must outlive every findClick call.
    w.showModal = [&picked](QDialog &d) {
        auto &finder = static_cast<AccountFinder &>(d);
        // A key that is not in the finder's list returns NotPicked, so no contract is loaded.
        if (!finder.ADO_mx().locate("nbht_bh", {picked}))
            return int(PickerDialog::NotPicked);
        finder.Pick();
        return finder.result();
    };
}

} // namespace

// The labour contract window: its two pages, a save that closes it, the units it offers after
// the units catalogue changed, and the bill windows told when it goes.
class TestLabourContractWindow : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    // Repair contract NB1 with standard 1; loading contract NB2 with standards 2 and 3, 钢管
    // loaded and unloaded.
    ConnectedData &contracts(TestServer::Backend backend)
    {
        // All nblwhtzl rows are deleted first, so keys 1 and 2 inserted below are the only
        // contracts.
        ConnectedData &db = m_companies.without(backend, "nblwfybz");
        RemoteConnection &rado = db.rado();
        rado.exec("delete from nblwhtzl");
        // NB2's remark '原备注' is what the unreadable-price test later expects to survive a refused
        // save.
        rado.exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx,bz) values"
                  "(1,'NB1','城南维修队',1,''),(2,'NB2','栖霞装卸队',2,'原备注')");
        // Standards 2 and 3 both belong to contract 2, so bh 3 is NB2's second line. That is the
        // "第2行" named when its price cannot be read.
        rado.exec("insert into nblwfybz(bh,nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) "
                  "values(1,1,1,0,1,'3','3',0),(2,2,1,0,2,'0.5','0.1',0),"
                  "(3,2,1,0,3,'0.4','0.2',0)");
        return db;
    }

private slots:
    // Anything the window derives from the current time is the same on every run; cleanup clears
    // the fixed time with a null QDateTime.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 4, 20), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void saveClosesTheWindow_data() { addBackendRows(); }
    void saveClosesTheWindow()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        ShownMessages boxes;
        const ScreenshotFolder screenshots;
        // The window is deleted when a successful save closes it, so the QPointer turns null and
        // QTRY_VERIFY can wait for that.
        QPointer<TFormNblwht> w = new TFormNblwht(*db.data);
        int told = 0;
        CatalogueChanges &changes = db.data->catalogueChanges();
        // The counter is expected to reach exactly 1 from the save, checked after unsubscribing.
        const int listener =
            changes.subscribe(CatalogueChanges::Catalogue::LabourContracts, 0, [&told] { ++told; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        LabourContract &c = w->contract();
        c.editHeader();
        // The cbf set here is what the count query at the end of the test finds the saved
        // standards by.
        c.ADO_ZZ().fieldByName("cbf")->setString(QStringLiteral("江北装卸队"));
        c.ADO_ZZ().fieldByName("bz")->setString(QStringLiteral("总仓与江北工地"));
        c.ADO_ZZ().post();
        QVERIFY(w->KindBox->isEnabled());
        QCOMPARE(w->KindBox->currentText(), QStringLiteral("材料装卸合同"));
        QVERIFY(w->numberEdit()->text().startsWith("NB"));
        QVERIFY(w->grab().save(QDir(screenshots.path()).filePath("labour-contract-basics.png")));

        // A unit entered meanwhile can be chosen.
        db.rado().exec("insert into dw(dwmc) values('车')");
        // The unit is inserted behind the window's back; only this notification makes the window's
        // unit list read it again.
        changes.changed(CatalogueChanges::Catalogue::Units);
        QVERIFY(c.ADO_dw().locate("dwmc", {QStringLiteral("车")}));

        c.ADO_ZZ().edit();
        // The kind becomes Loading before the standards are added, since their fy_lb values 2 and
        // 3 are the loading items seeded for NB2.
        c.ADO_ZZ().fieldByName("ht_lx")->setInteger(labourcontract::Loading);
        c.ADO_ZZ().post();
        // Two lines, priced 0.5 and 0.4, so two standard rows are expected under the new cbf.
        for (const auto &[item, price] : {std::pair{2, "0.5"}, std::pair{3, "0.4"}}) {
            c.ADO_mx().append();
            c.ADO_mx().fieldByName("cl_bh")->setInteger(1);
            c.ADO_mx().fieldByName("fy_lb")->setInteger(item);
            c.ADO_mx().fieldByName("fybz")->setDecimal(decimal(price));
            c.ADO_mx().fieldByName("dw_bh")->setInteger(2);
            c.ADO_mx().post();
        }
        w->Pages->setCurrentIndex(1);
        QVERIFY(w->grab().save(QDir(screenshots.path()).filePath("labour-contract-standards.png")));
        w->saveClick();
        // No message box may appear on a successful save.
        QVERIFY(boxes.texts.isEmpty());
        QTRY_VERIFY(w.isNull());
        changes.unsubscribe(listener);
        QCOMPARE(told, 1);
        QCOMPARE(db.scalar("select count(*) from nblwfybz f,nblwhtzl h where "
                           "f.nbht_bh=h.nbht_bh and h.cbf='江北装卸队'")
                     .toInt(),
                 2);
    }

    // The finder lists every contract with its kind's text, loads the one picked, and is read
    // again after a delete.
    void finderPicksAndFollowsADelete_data() { addBackendRows(); }
    void finderPicksAndFollowsADelete()
    {
        QFETCH(TestServer::Backend, backend);
        // All contracts are removed so the finder lists exactly the two inserted below. The repair
        // contract's generated key is kept to pick it later.
        ConnectedData &db = m_companies.without(backend, "nblwfybz");
        db.rado().exec("delete from nblwhtzl");
        const int repair = db.rado()
                               .exec("insert into nblwhtzl(nblwhtbh,cbf,ht_lx) "
                                     "values('NB00000000001','城南维修队',1)")
                               .newId.toInt();
        db.rado().exec(
            "insert into nblwhtzl(nblwhtbh,cbf,ht_lx) values('NB00000000002','栖霞装卸队',2)");
        ShownMessages boxes;
        TFormNblwht w(*db.data);
        // The window lives on the stack, so closing it must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList listed;
        w.showModal = [&](QDialog &d) {
            auto &finder = static_cast<AccountFinder &>(d);
            listed.clear();
            // Each finder row is read as "cbf|ht_lx", showing the kind's text rather than its
            // number.
            for (int i = 0; i < finder.ADO_mx().recordCount(); ++i) {
                DataSet::RecordScope scope(finder.ADO_mx(), i);
                listed << finder.ADO_mx().fieldByName("cbf")->asString() + u'|' +
                              finder.ADO_mx().fieldByName("ht_lx")->asString();
            }
            if (!finder.ADO_mx().locate("nbht_bh", {repair}))
                return int(PickerDialog::NotPicked);
            finder.Pick();
            return finder.result();
        };
        w.findClick();
        // ht_lx 1 and 2 appear as their kind texts, in insertion order.
        QCOMPARE(listed, (QStringList{"城南维修队|材料修理合同", "栖霞装卸队|材料装卸合同"}));
        QCOMPARE(w.contract().id(), repair);
        QCOMPARE(w.finder()->chosen("cbf").toString(), QStringLiteral("城南维修队"));
        // The kind cannot be changed once a saved contract is loaded.
        QVERIFY(!w.KindBox->isEnabled());
        // The delete question is answered Yes, so both the question and the "removed" notice are
        // expected.
        boxes.answer = Messages::Answer::Yes;
        w.removeClick();
        QCOMPARE(boxes.texts,
                 (QStringList{labourcontract::removeQuestion(), labourcontract::removed()}));
        // After the delete, no contract is loaded and the finder's list has been read again down
        // to the other contract.
        QCOMPARE(w.contract().id(), 0);
        QCOMPARE(w.finder()->ADO_mx().recordCount(), 1);
    }

    // A fee standard's price that is not a finite number (typed into the database by hand)
    // reaches the window as none: the contract picked in the finder names it; another
    // contract's standards say nothing. Its save is refused naming the contract and the line,
    // before anything is written, and the stored value stays; once the operator types a price
    // there, the contract is saved with it.
    void unreadablePricesAreTold_data()
    {
        // One row per backend, unreadable kind and price column. `price` is the column's index, 0
        // for fybz and 1 for js_fybz.
        unreadablefigures::addRows("price", {QStringLiteral("fybz"), QStringLiteral("js_fybz")});
    }
    void unreadablePricesAreTold()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, price);
        const char *const figure = price ? "js_fybz" : "fybz";
        ConnectedData &db = contracts(backend);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        // The bad value goes into standard bh 3. Whether the backend keeps it must match what
        // unreadablefigures expects; if it is not kept, there is nothing more to test.
        const bool held = unreadablefigures::write(*db.server, k, QStringLiteral("nblwfybz"),
                                                   QLatin1String(figure), QStringLiteral("bh=3"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        const QStringList stored{QStringLiteral("内部合同NB2的钢管收费标准")};
        const auto unreadable = [&db] {
            return billfigures::unreadableBills(db.rado(), {{QStringLiteral("nblwfybz")}, 0, 0, 2});
        };
        QCOMPARE(unreadable(), stored);

        QPointer<TFormNblwht> w = new TFormNblwht(*db.data);
        int picked = 0;
        pickIn(*w, picked);
        ShownMessages boxes;
        // Contract 1 is loaded first and then contract 2. Only one Show message is expected,
        // because contract 1's standards are readable.
        for (const int contract : {1, 2}) {
            picked = contract;
            w->findClick();
            QCOMPARE(w->contract().id(), contract);
        }
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(stored, billfigures::Stops::Show)});
        LabourContract &c = w->contract();
        QVERIFY(c.ADO_mx().locate("bh", {3}));
        // The bad value reaches the window as null.
        QVERIFY(c.ADO_mx().fieldByName(figure)->isNull());
        // The remark is changed so a write before the check would show up in nblwhtzl.
        c.editHeader();
        c.ADO_ZZ().fieldByName("bz")->setString(QStringLiteral("改过的备注"));
        c.ADO_ZZ().post();
        boxes.texts.clear();
        w->saveClick();
        // The save is refused with the Save message, which names the line by its position and
        // material rather than the stored description.
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {QStringLiteral("内部合同NB2的卸、装、修标准第2行（钢管）")},
                                  billfigures::Stops::Save)});
        QVERIFY(!w.isNull());
        // Nothing was written: the lines keep their keys, the header its remark.
        QCOMPARE(unreadable(), stored);
        QCOMPARE(db.scalar("select count(*) from nblwfybz where bh in (2,3)").toInt(), 2);
        QCOMPARE(db.scalar("select bz from nblwhtzl where nbht_bh=2").toString().trimmed(),
                 QStringLiteral("原备注"));

        boxes.texts.clear();
        QVERIFY(c.ADO_mx().locate("bh", {3}));
        c.ADO_mx().edit();
        // Typing a price over the null is what lets the next save through.
        c.ADO_mx().fieldByName(figure)->setDecimal(decimal("0.7"));
        c.ADO_mx().post();
        w->saveClick();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
        QTRY_VERIFY(w.isNull());
        QVERIFY(unreadable().isEmpty());
        // The typed 0.7 is stored in the same column that was unreadable.
        QVERIFY(fieldvalue::toDecimal(
                    db.scalar(QStringLiteral("select %1 from nblwfybz where nbht_bh=2 and fy_lb=3")
                                  .arg(QLatin1String(figure)))) == decimal("0.7"));
        QCOMPARE(db.scalar("select bz from nblwhtzl where nbht_bh=2").toString().trimmed(),
                 QStringLiteral("改过的备注"));
    }

    // A repair contract stores no price per piece, whatever the line held: such a price there,
    // told when shown but which the operator cannot type over, does not stop its save, which
    // writes none there as for every repair contract.
    void repairContractDropsItsPiecePrice_data() { addBackendRows(); }
    void repairContractDropsItsPiecePrice()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = contracts(backend);
        // The repair contract's own standard, bh 1, gets the unreadable piece price.
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend),
                                         QStringLiteral("nblwfybz"), QStringLiteral("fybz"),
                                         QStringLiteral("bh=1")));
        QPointer<TFormNblwht> w = new TFormNblwht(*db.data);
        ShownMessages boxes;
        // The contract is loaded directly, and the Show message still names it.
        w->contract().LoadContract(1);
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(
                     {QStringLiteral("内部合同NB1的钢管收费标准")}, billfigures::Stops::Show)});
        // The operator cannot type over the bad piece price, so the save must cope with it
        // unaided.
        QVERIFY(w->contract().piecePriceReadOnly());
        boxes.texts.clear();
        w->saveClick();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
        QTRY_VERIFY(w.isNull());
        QVERIFY(billfigures::unreadableBills(db.rado(), {{QStringLiteral("nblwfybz")}, 0, 0, 1})
                    .isEmpty());
        // The other price of the same line keeps its seeded value 3.
        QVERIFY(fieldvalue::toDecimal(db.scalar("select js_fybz from nblwfybz where nbht_bh=1")) ==
                decimal("3"));
    }
};

QINTRA_TEST(TestLabourContractWindow)
#include "tst_labourcontractwindow.moc"
