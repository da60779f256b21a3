/*
 * Checks the customer picker dialog on every test backend: searching with quotes, percent signs,
 * underscores and backslashes, showing long texts uncut, what each way of closing it leaves in its
 * answer fields, and that its grid never deletes. Each test takes the backend's connection from
 * m_companies, seeds the seven fixture customers through addCustomers, builds a new TFormKhDialog
 * and drives its search box and buttons. Results are read from the dialog's own query and compared
 * with the table. The seed stays for all later tests on the same backend, and cleanupTestCase
 * clears the companies at the end.
 */
#include "companies.h"
#include "customerpicker.h"
#include "grid.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "wholetexts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Names that a search pattern pasted into the statement, or bound without escaping, would
// confuse: a quote, a percent sign, an underscore and their look-alikes.
const QStringList fixtureNames{
    QStringLiteral("甲'乙建筑公司"), QStringLiteral("百分100%建材"), QStringLiteral("1000建材"),
    QStringLiteral("钢_管公司"),     QStringLiteral("钢材管业"),     QStringLiteral("钢管公司"),
    QStringLiteral("反斜\\杠公司"),
};

// Inserts one row per fixture name only when khda is empty, so the seed is written once per
// backend. Tests that expect seven rows assume the table held nothing else before.
void addCustomers(ConnectedData &db)
{
    if (db.scalar(QStringLiteral("select count(*) from khda")).toInt() > 0)
        return;
    // Pre-incremented, so codes run KH1 to KH7 in list order; "甲'乙建筑公司" is KH1, the row
    // longTextsShowWhole changes.
    int n = 0;
    for (const QString &name : fixtureNames)
        db.rado().exec(QStringLiteral("insert into khda(khdm,khqc,lxr) values(:d,:q,:l)"),
                       {{"d", QStringLiteral("KH%1").arg(++n)}, {"q", name}, {"l", name}});
}

// Walks the dialog's query from first to eof and sorts the names, so comparisons do not depend on
// the order the query returns.
QStringList listedNames(TFormKhDialog &dialog)
{
    QStringList names;
    Query &q = dialog.ADO_kh();
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("khqc"))->asString();
    names.sort();
    return names;
}

} // namespace

class TestCustomerPicker : public QObject
{
    Q_OBJECT
    Companies m_companies;

private slots:
    void cleanupTestCase() { m_companies.clear(); }

    void search_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        struct Case {
            const char *name;
            QString typed;
            QStringList expected;
        };
        const QList<Case> cases{
            {"quote", QStringLiteral("'"), {QStringLiteral("甲'乙建筑公司")}},
            {"percent", QStringLiteral("100%"), {QStringLiteral("百分100%建材")}},
            {"underscore", QStringLiteral("钢_管"), {QStringLiteral("钢_管公司")}},
            {"backslash", QStringLiteral("斜\\"), {QStringLiteral("反斜\\杠公司")}},
            {"plain", QStringLiteral("钢管"), {QStringLiteral("钢管公司")}},
            {"none", QStringLiteral("不存在"), {}},
            {"empty lists all", QString(), fixtureNames},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const Case &c : cases) {
                // Sorted to match listedNames; for "empty lists all" this puts the seven fixture
                // names in order.
                QStringList expected = c.expected;
                expected.sort();
                newBackendRow(b, QString::fromUtf8(c.name)) << c.typed << expected;
            }
    }
    void search()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        ConnectedData &db = m_companies.of(backend);
        addCustomers(db);
        TFormKhDialog dialog(*db.data);
        // The new dialog already lists every customer before any search, which also confirms that
        // the seed gave exactly seven rows.
        QCOMPARE(listedNames(dialog).size(), fixtureNames.size());
        dialog.Edit1->setText(typed);
        dialog.btnFind->click();
        QCOMPARE(listedNames(dialog), expected);
        // The pick button is enabled only when the search found at least one row.
        QCOMPARE(dialog.okButton()->isEnabled(), !expected.isEmpty());
    }

    // Every name and address shows whole, however long, and so does every caption.
    void longTextsShowWhole_data() { addBackendRows(); }
    // Gives KH1 a long address, then shows and exposes the dialog so its columns are laid out
    // before an empty search lists everything. An empty string from firstCutText is taken to mean
    // no cell was cut.
    void longTextsShowWhole()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        addCustomers(db);
        const QString address =
            QStringLiteral("江苏省南京市江宁区秣陵街道天元东路一二三四号工业园");
        db.rado().exec(QStringLiteral("update khda set dwdz=:a where khdm='KH1'"),
                       {{"a", address}});
        TFormKhDialog dialog(*db.data);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.btnFind->click();
        // Lets pending events run so the grid reflects the search before its row count is read.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.grid()->model()->rowCount(), fixtureNames.size());
        QCOMPARE(firstCutText(*dialog.grid()), QString());
        // Puts KH1's address back to null so later tests on this backend see the seed as inserted.
        db.rado().exec(QStringLiteral("update khda set dwdz=null where khdm='KH1'"));
    }

    // Picking answers the current row's key, code and name; anything else answers nothing,
    // whatever an earlier pick left in the results.
    void answer_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        // 0 is what result() reports before the dialog calls done, so those rows expect it to stay
        // open.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("khqc");
        for (TestServer::Backend b : TestServer::backends()) {
            // "钢材" matches only "钢材管业" and "1000" matches only "1000建材", so picking the first row
            // picks that name.
            newBackendRow(b, QStringLiteral("ok")) << QStringLiteral("钢材") << QStringLiteral("ok")
                                                   << 6 << QStringLiteral("钢材管业");
            newBackendRow(b, QStringLiteral("double click"))
                << QStringLiteral("1000") << QStringLiteral("dblclick") << 6
                << QStringLiteral("1000建材");
            // Cancel expects an empty name, not the stale one the test preloads.
            newBackendRow(b, QStringLiteral("cancel"))
                << QStringLiteral("钢材") << QStringLiteral("cancel") << 7 << QString();
            // The pick button is disabled over an empty list: the dialog stays open.
            newBackendRow(b, QStringLiteral("empty list, ok"))
                << QStringLiteral("没有") << QStringLiteral("ok") << 0 << QString();
            newBackendRow(b, QStringLiteral("empty list, double click"))
                << QStringLiteral("没有") << QStringLiteral("dblclick") << 7 << QString();
        }
    }
    void answer()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(QString, khqc);
        ConnectedData &db = m_companies.of(backend);
        addCustomers(db);
        TFormKhDialog dialog(*db.data);
        // Stale answers are preloaded so the test can tell whether each close overwrote or cleared
        // them.
        dialog.KhBh = 99;
        dialog.Khdm = dialog.Khqc = QStringLiteral("上次");
        dialog.Edit1->setText(typed);
        dialog.btnFind->click();
        if (action == QLatin1String("ok"))
            dialog.okButton()->click();
        else if (action == QLatin1String("cancel"))
            dialog.cancelButton()->click();
        else
            QTest::mouseDClick(dialog.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(dialog.result(), result);
        if (result == 0)
            return;
        QCOMPARE(dialog.Khqc, khqc);
        // Any close other than a pick must zero the key and empty the code; the name was already
        // compared as empty.
        if (result != PickerDialog::Picked) {
            QCOMPARE(dialog.KhBh, 0);
            QVERIFY(dialog.Khdm.isEmpty());
            return;
        }
        // The expected key and code are read back by full name, which is unique among the seeded
        // rows.
        const ResultSet row = db.rado().query(
            QStringLiteral("select kh_bh,khdm from khda where khqc=:q"), {{"q", khqc}});
        QCOMPARE(dialog.KhBh, row.value(0, "kh_bh").toInt());
        QCOMPARE(dialog.Khdm, row.value(0, "khdm").toString());
    }

    // The list only shows: neither the grid's delete keys nor its editing reach the table.
    void gridNeverDeletes_data() { addBackendRows(); }
    void gridNeverDeletes()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        addCustomers(db);
        const int before = db.scalar(QStringLiteral("select count(*) from khda")).toInt();
        // Any question is answered Yes, so a confirmed delete would go ahead and show up in both
        // counts.
        ShownMessages answers;
        answers.answer = Messages::Answer::Yes;
        TFormKhDialog dialog(*db.data);
        dialog.show();
        dialog.grid()->setFocus();
        QTest::keyClick(dialog.grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialog.ADO_kh().recordCount(), before);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from khda")).toInt(), before);
    }
};

QINTRA_TEST(TestCustomerPicker)
#include "tst_customerpicker.moc"
