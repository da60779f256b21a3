#include "bynamestatement.h"
#include "contractchoice.h"
#include "field.h"
#include "grid.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QLabel>
#include <QTest>

namespace
{

const QDate From(2024, 5, 1);
const QDate To(2024, 9, 30);

// The statement window by material name on the demonstration company's contract 4, whose
// bills carry bags, loading, freight and a loss charge of the type "弯曲校直".
std::unique_ptr<StatementWindow> calculated(ConnectedData &db)
{
    auto w = std::make_unique<StatementWindow>(*db.data, *statementWindow("TFormZfqdCb"));
    w->Contract->take({4, QStringLiteral("HT240510001"), QStringLiteral("南京宁泰建工集团有限公司"),
                       QStringLiteral("河西金融城二期"), QStringLiteral("租出")});
    w->cxDateEdit1->setDate(From);
    w->cxDateEdit2->setDate(To);
    w->Run();
    return w;
}

TQLColumn *columnOf(TQLDBGrid &grid, const QString &field)
{
    for (int i = 0; i < grid.Columns().Count(); ++i)
        if (grid.Columns()[i]->FieldName() == field)
            return grid.Columns()[i];
    return nullptr;
}

} // namespace

// The window of the statement by material name: a row of the statement window table with a
// column per charge type added when it opens, showing the statement's rows and summary.
class TestByNameWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheStatement_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s", qPrintable(TestServer::backendName(b))) << b;
    }
    void showsTheStatement()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData db(backend, true);
        ShownMessages messages;
        const auto w = calculated(db);
        QCOMPARE(messages.texts, QStringList());

        ByNameStatement s(db.rado());
        s.SetContract(4);
        s.SetStartDate(From);
        s.SetEndDate(To);
        s.Calculate();
        QCOMPARE(w->MemZfd().recordCount(), int(s.rows().size()));
        QCOMPARE(w->cxLabel1->text(), s.GetSummaryText());
        QVERIFY2(s.GetSummaryText().contains(QStringLiteral("+袋费：20.00(元)")),
                 qPrintable(s.GetSummaryText()));

        // The charge type's column, captioned by its name, holds the charges of its type:
        // among them the storage bill's 20 tubes to straighten at 2.
        const QString bend = ByNameStatement::chargeField(2);
        TQLColumn *column = columnOf(*w->Grid, bend);
        QVERIFY(column);
        QCOMPARE(column->TitleCaption(), QStringLiteral("弯曲校直"));
        Decimal charged;
        for (const byname::Row &r : s.rows())
            charged += r.charges.value(2);
        QVERIFY(s.rows().first().clmc.isEmpty());
        QCOMPARE(s.rows().first().charges.value(2), Decimal(40));
        QCOMPARE(tableSum(w->MemZfd(), bend), charged);
        QCOMPARE(w->Grid->GetFooterText(0, column), charged.rounded(2).toString());
        QCOMPARE(w->Grid->GetFooterText(0, columnOf(*w->Grid, "_df")), QStringLiteral("20.00"));
    }

    // The window on the demonstration contract, saved where QINTRA_SCREENSHOTS says for a
    // look by eye.
    void screenshot()
    {
        const ScreenshotFolder folder;
        ConnectedData db(TestServer::Backend::Sqlite, true);
        ShownMessages messages;
        const auto w = calculated(db);
        w->resize(1200, 620);
        w->show();
        QTest::qWait(100);
        QVERIFY(w->grab().save(folder.path() + QStringLiteral("/TFormZfqdCb.png")));
        QCOMPARE(messages.texts, QStringList());
    }
};

QINTRA_TEST(TestByNameWindow)
#include "tst_bynamewindow.moc"
