#include "daycount.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "testregistry.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<int>)

// The day-count rule an engine applies and the offsets it keeps, over a sequence of rules
// as an engine reused for several contracts meets them.
class TestDayCount : public QObject
{
    Q_OBJECT

private slots:
    void settleMode_data()
    {
        QTest::addColumn<bool>("skipUnchanged");
        QTest::addColumn<QList<int>>("rules");
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("issue");
        QTest::addColumn<int>("ret");
        for (bool skip : {true, false}) {
            const char *how = skip ? "skipping" : "always";
            QTest::addRow("%s: new engine", how) << skip << QList<int>{} << 2 << 0 << 0;
            QTest::addRow("%s: rule 0", how) << skip << QList<int>{0} << 0 << 0 << 1;
            QTest::addRow("%s: rule 1", how) << skip << QList<int>{1} << 1 << -1 << 0;
            QTest::addRow("%s: rule 3", how) << skip << QList<int>{3} << 3 << -1 << 1;
            QTest::addRow("%s: rule 4", how) << skip << QList<int>{4} << 4 << 0 << 2;
            QTest::addRow("%s: reused with another rule", how)
                << skip << QList<int>{3, 0} << 0 << 0 << 1;
            QTest::addRow("%s: outside 0 to 4 keeps the offsets", how)
                << skip << QList<int>{1, 7} << 7 << -1 << 0;
            QTest::addRow("%s: outside 0 to 4 on a new engine", how)
                << skip << QList<int>{-1} << -1 << 0 << 0;
            QTest::addRow("%s: back to rule 2 after another", how)
                << skip << QList<int>{4, 2} << 2 << 0 << 0;
        }
    }

    void settleMode()
    {
        QFETCH(bool, skipUnchanged);
        QFETCH(QList<int>, rules);
        QFETCH(int, rule);
        QFETCH(int, issue);
        QFETCH(int, ret);
        SettleMode mode(THtzfjs_zfqdA::dayCountTable, skipUnchanged
                                                          ? SettleMode::Repeat::SkipUnchanged
                                                          : SettleMode::Repeat::ApplyAlways);
        for (int r : rules)
            mode.apply(r);
        QCOMPARE(mode.rule(), rule);
        QCOMPARE(mode.offsets().issue, issue);
        QCOMPARE(mode.offsets().ret, ret);
    }

    // An engine that skips an unchanged rule keeps its offsets when the rule comes again,
    // even after a table change would have given others; one that applies every rule takes
    // them anew. A table whose rule 2 is not zero shows the difference on a new engine.
    void unchangedRuleIsSkipped()
    {
        DayCountTable shifted = THtzfjs_zfqdAA::dayCountTable;
        shifted[2] = {1, 1};
        SettleMode skipping(shifted, SettleMode::Repeat::SkipUnchanged);
        skipping.apply(2);
        QCOMPARE(skipping.offsets().issue, 0);
        SettleMode always(shifted, SettleMode::Repeat::ApplyAlways);
        always.apply(2);
        QCOMPARE(always.offsets().issue, 1);
    }
};

QINTRA_TEST(TestDayCount)
#include "tst_daycount.moc"
