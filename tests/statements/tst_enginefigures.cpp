#include "serverfixture.h"
#include "statementfixture.h"
#include "statementwindows.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// The lease of the statement fixture with storage bills too, so that every engine has rows.
struct StoringFixture : StatementFixture {
    explicit StoringFixture(TestServer::Backend backend) : StatementFixture(backend)
    {
        addStorage();
    }
};

// Whether `value` is a figure: a number of any type the engines hand out.
bool isFigure(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return value.typeId() == qMetaTypeId<Decimal>();
    }
}

} // namespace

// Every statement engine the windows run (the batch runs the same), over the fixture's lease
// for March 2024: each field of its result table declares what its figures stand for, as
// they print in a batch without a window. A field holding a figure declares a kind of figure,
// a field holding a day declares a date. Built from the statement window table, so an engine
// added to it is covered.
class TestEngineFigures : public QObject
{
    Q_OBJECT

private slots:
    void everyFigureDeclared_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("windowClass");
        for (TestServer::Backend b : TestServer::backends())
            for (const StatementWindowSpec &w : statementWindows())
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                              qPrintable(w.windowClass))
                    << b << w.windowClass;
    }
    void everyFigureDeclared()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, windowClass);
        StoringFixture &f = m_fixtures.of(backend);
        StatementEngineParts parts = StatementFixture::spec(windowClass)
                                         .engine(f.db.data->RADO(), f.db.data->companySettings());
        StatementEngine &engine = *parts.engine;
        engine.SetContract(f.lease.ht_bh);
        engine.SetStartDate(rentscenario::start);
        engine.SetEndDate(rentscenario::end);
        engine.Calculate();
        const ResultTable t = engine.resultTable();
        QVERIFY(!t.rows.isEmpty());
        QCOMPARE(t.figures.size(), t.fields.size());
        QStringList wrong;
        for (qsizetype i = 0; i < t.fields.size(); ++i) {
            const Figure kind = t.figures.at(i);
            for (const QVariantList &row : t.rows) {
                const QVariant &value = row.at(i);
                if (isFigure(value) && (kind == Figure::None || kind == Figure::Date))
                    wrong << t.fields.at(i) + QStringLiteral(" holds figures of no kind");
                else if (value.typeId() == QMetaType::QDate && kind != Figure::Date)
                    wrong << t.fields.at(i) + QStringLiteral(" holds days not declared dates");
                else
                    continue;
                break;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

private:
    ServersByBackend<StoringFixture> m_fixtures;
};

QINTRA_TEST(TestEngineFigures)
#include "tst_enginefigures.moc"
