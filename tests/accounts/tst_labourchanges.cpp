#include "companies.h"
#include "feebill.h"
#include "issuebillwindow.h"
#include "labourcontract.h"
#include "returnbillwindow.h"
#include "shownmessages.h"
#include "storagebillwindow.h"
#include "subleasewindows.h"
#include "testregistry.h"

#include <QComboBox>
#include <QTest>

namespace
{

// Whether a list holds the contract `id` in its `nbht_bh`.
bool lists(Query &list, qint64 id)
{
    return list.locate(QStringLiteral("nbht_bh"), {id});
}

// Whether one of the window's choice boxes offers `entry`.
bool offers(QWidget &window, const QString &entry)
{
    const QList<QComboBox *> boxes = window.findChildren<QComboBox *>();
    return std::any_of(boxes.begin(), boxes.end(),
                       [&entry](QComboBox *box) { return box->findText(entry) >= 0; });
}

} // namespace

// When labour contracts change, the open bill windows read their repair teams again in the
// order of the return, storage, sublease-in and sublease-return windows, and every bill offers
// the loading teams of the data module's list, which is read again first.
class TestLabourContractChanges : public QObject
{
    Q_OBJECT

    Companies m_companies;

private slots:
    void billWindowsReadTheTeamsAgain_data() { addBackendRows(); }
    void billWindowsReadTheTeamsAgain()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend, true);
        ShownMessages boxes;
        // Made in another order than the one they are told in.
        TFormZrghd subleaseReturn(*db.data);
        TFormFld issue(*db.data);
        TFormZcd storage(*db.data);
        TFormSld returns(*db.data);
        TFormZrd subleaseIn(*db.data);
        const std::pair<FeeBillWindow *, const char *> feeWindows[] = {
            {&subleaseReturn, "TFormZrghd"},
            {&storage, "TFormZcd"},
            {&returns, "TFormSld"},
            {&subleaseIn, "TFormZrd"}};
        QStringList order;
        for (const auto &[window, name] : feeWindows) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->feeBill().ADO_XLD().events().afterOpen.add(
                [&order, name](DataSet &) { order << QLatin1String(name); });
        }
        issue.setAttribute(Qt::WA_DeleteOnClose, false);

        const qint64 repair = db.rado()
                                  .exec("insert into nblwhtzl(nblwhtbh,cbf,ht_lx) "
                                        "values('NB04600000001','新修理队',1)")
                                  .newId.toLongLong();
        const qint64 loading = db.rado()
                                   .exec("insert into nblwhtzl(nblwhtbh,cbf,ht_lx) "
                                         "values('NB04600000002','新装卸队',2)")
                                   .newId.toLongLong();
        const QString loadingEntry = QStringLiteral("NB04600000002 新装卸队");
        QVERIFY(!offers(issue, loadingEntry));
        QVERIFY(!lists(returns.feeBill().ADO_XLD(), repair));

        labourcontract::announceChanged(*db.data);

        QCOMPARE(order, (QStringList{"TFormSld", "TFormZcd", "TFormZrd", "TFormZrghd"}));
        for (const auto &[window, name] : feeWindows) {
            QVERIFY2(lists(window->feeBill().ADO_XLD(), repair), name);
            QVERIFY2(offers(*window, loadingEntry), name);
        }
        QVERIFY(lists(db.data->ADO_zxd(), loading));
        QVERIFY(offers(issue, loadingEntry));
        // A loading team is no repair team.
        QVERIFY(!lists(returns.feeBill().ADO_XLD(), loading));
    }
};

QINTRA_TEST(TestLabourContractChanges)
#include "tst_labourchanges.moc"
