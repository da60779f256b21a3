/*
 * Tests the settling of the by-name batch list directly, without a server. Each row feeds
 * MovementRow values to buildChain, settles the chain with settle, and compares every record of
 * the chain and rentTotal. The period is always 1 to 31 March with the day-count entry of the
 * row's rule, so rows differ only in rule, option and movements. chainTexts turns each record into
 * one pipe-joined text so whole chains compare at once.
 */
#include "batchsettlement.h"
#include "htzfjs_zfqdc.h"
#include "rentcases.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

const QString tube = QStringLiteral("钢管");
const QString coupler = QStringLiteral("扣件");

// A row of the batch query: out and back of a material on a day, issues already moved by
// the issue offset.
MovementRow moved(const QString &clmc, const QDate &rq, int djlx, const char *fl, const char *sl)
{
    // Every movement is priced 0.1. The two quantity texts are parsed by dec, and the other text
    // fields are left empty.
    return {clmc, QString(), QString(), rq, dec("0.1"), djlx, QString(), dec(fl), dec(sl)};
}

// A record as "_clmc|s_flrq|_flsl|s_slrq|_slsl|_ts|_fy|_zcsl|s_zcrq|flag".
QStringList chainTexts(const Tzfqd_jsc &list)
{
    QStringList out;
    // Walks from firstRecord along next until a null pointer, so records appear in chain order,
    // split records included.
    for (const Tzfqd_c *r = list.firstRecord(); r; r = r->next) {
        out << QStringList{r->_clmc,
                           r->s_flrq,
                           r->_flsl.toGeneralString(),
                           r->s_slrq,
                           r->_slsl.toGeneralString(),
                           QString::number(r->_ts),
                           r->_fy.toGeneralString(),
                           r->_zcsl.toGeneralString(),
                           r->s_zcrq,
                           QString::number(r->flag)}
                   .join(u'|');
    }
    return out;
}

} // namespace

// The settling of the by-name batch statement on its batch list: batches charged to the
// period end, return credits, over-returns matched to the batches before them, split when
// a batch takes only part, and credited by the over-return option when no batch took them.
class TestBatchSettlement : public QObject
{
    Q_OBJECT

private slots:
    void settle_data()
    {
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<bool>("deduct");
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<Decimal>("total");
        // 10 × 31 × 0.1 = 31 and -4 × 22 × 0.1 = -8.8 give 22.2.
        QTest::newRow("a batch and a later return, rule 0")
            << 0 << false
            << QList<MovementRow>{moved(tube, march(1), 1, "10", "0"),
                                  moved(tube, march(10), 2, "0", "4")}
            << QStringList{"钢管|2024-03-01|10||0|31|31|10|2024-03-31|1",
                           "钢管||0|2024-03-10|-4|22|-8.8|0||0"}
            << dec("22.2");
        // Even with the option on, 50 issued and 50 returned leave one row with a returned
        // quantity of 0 and a zero total.
        QTest::newRow("issued and returned alike before the period: never credited")
            << 0 << true << QList<MovementRow>{moved(tube, march(1), 1, "50", "50")}
            << QStringList{"钢管||0|2024-03-01|0|0|0|0||0"} << Decimal();
        const QList<MovementRow> overReturned{moved(tube, march(1), 1, "40", "50"),
                                              moved(coupler, march(1), 1, "5", "0")};
        // The tube returns 10 more than it issued and, with the option off, shows 0 days. The
        // total is the coupler alone: 5 × 31 × 0.1 = 15.5.
        QTest::newRow("more returned than issued, option off: shown, not credited")
            << 0 << false << overReturned
            << QStringList{"钢管||0|2024-03-01|10|0|0|0||0",
                           "扣件|2024-03-01|5||0|31|15.5|5|2024-03-31|1"}
            << dec("15.5");
        // 10 × -30 × 0.1 = -30, and -30 + 15.5 = -14.5.
        QTest::newRow("more returned than issued, option on: credited 30 days")
            << 0 << true << overReturned
            << QStringList{"钢管||0|2024-03-01|10|-30|-30|0||1",
                           "扣件|2024-03-01|5||0|31|15.5|5|2024-03-31|1"}
            << dec("-14.5");
        // Over-returns after a batch (issue lines below 0) are set against it oldest first;
        // the one it can take only in part is split, and the rest waits for the option.
        const QList<MovementRow> matched{moved(tube, march(2), 1, "10", "0"),
                                         moved(tube, march(10), 1, "-4", "0"),
                                         moved(tube, march(20), 1, "-8", "0")};
        // 4 × 10 × 0.1 = 4 and 6 × 20 × 0.1 = 12 give 16. The batch of 10 is wholly taken, 4 + 6,
        // so it shows 0 days and 0 fee. The 2 left over have no batch and stay at 0.
        QTest::newRow("over-returns matched, the last in part, option off")
            << 0 << false << matched
            << QStringList{"钢管|2024-03-02|10||0|0|0|0||0", "钢管||0|2024-03-10|4|10|4|0||1",
                           "钢管||0|2024-03-20|6|20|12|0||1", "钢管||0|2024-03-20|2|0|0|0||0"}
            << dec("16");
        // The 2 left over: 2 × -11 × 0.1 = -2.2, so 16 - 2.2 = 13.8.
        QTest::newRow("the same, option on: the rest credited at its own price")
            << 0 << true << matched
            << QStringList{"钢管|2024-03-02|10||0|0|0|0||0", "钢管||0|2024-03-10|4|10|4|0||1",
                           "钢管||0|2024-03-20|6|20|12|0||1", "钢管||0|2024-03-20|2|-11|-2.2|0||1"}
            << dec("13.8");
        // Under rule 2, the 3 of 2 March is wholly taken: 3 × 8 × 0.1 = 2.4. The other 2 go to the
        // 5 March batch: 2 × 5 × 0.1 = 1. That batch keeps 8, charged 8 × 27 × 0.1 = 21.6, and
        // 21.6 + 2.4 + 1 = 25.
        QTest::newRow("the rest of a split over-return goes to the next batch before it")
            << 2 << false
            << QList<MovementRow>{moved(tube, march(2), 1, "3", "0"),
                                  moved(tube, march(5), 1, "10", "0"),
                                  moved(tube, march(9), 1, "-5", "0")}
            << QStringList{"钢管|2024-03-02|3||0|0|0|0||0",
                           "钢管|2024-03-05|10||0|27|21.6|8|2024-03-31|1",
                           "钢管||0|2024-03-09|3|8|2.4|0||1", "钢管||0|2024-03-09|2|5|1|0||1"}
            << dec("25");
        // The coupler batch alone is charged, 3 × 30 × 0.1 = 9. The tube over-return finds no tube
        // batch.
        QTest::newRow("an over-return of another material is not taken")
            << 0 << false
            << QList<MovementRow>{moved(coupler, march(2), 1, "3", "0"),
                                  moved(tube, march(9), 1, "-5", "0")}
            << QStringList{"扣件|2024-03-02|3||0|30|9|3|2024-03-31|1",
                           "钢管||0|2024-03-09|5|0|0|0||0"}
            << dec("9");
    }

    void settle()
    {
        QFETCH(int, jsfs);
        QFETCH(bool, deduct);
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QStringList, expected);
        QFETCH(Decimal, total);
        // The rule indexes the engine's static dayCountTable, so these tests count days with the
        // same table the engine uses.
        const batchsettlement::Period period{march(1), march(31),
                                             THtzfjs_zfqdC::dayCountTable[size_t(jsfs)]};
        Tzfqd_jsc list;
        // settle works on the chain buildChain filled, so the two calls must come in this order on
        // the same list.
        batchsettlement::buildChain(list, movements, period);
        batchsettlement::settle(list, period, deduct);
        QCOMPARE(chainTexts(list), expected);
        // rentTotal is read after settle, so it includes the credits and splits that settle made.
        QCOMPARE(batchsettlement::rentTotal(list), total);
    }
};

QINTRA_TEST(TestBatchSettlement)
#include "tst_batchsettlement.moc"
