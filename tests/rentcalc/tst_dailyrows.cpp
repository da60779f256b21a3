/*
 * Checks dailyaccumulation::rows against hand-worked March 2024 statements. Each data row gives a
 * variant, the sublease and deduct flags, a day-count rule and some movements. rows() builds the
 * period from the 1st to the 31st of March with that rule's offsets and compares the resulting
 * rows as texts. Each expected amount is quantity × days × daily price. Where a movement names no
 * price, the texts work out to 0.1 a day, e.g. 100 × 31 × 0.1 = 310. longNameCut checks on its own
 * that a material name is shortened.
 */
#include "dailyaccumulation.h"
#include "rentcases.h"
#include "statementrowtexts.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;
using dailyaccumulation::Variant;

namespace
{

// Rows of different materials keep their own day and their own running balance, as the case of a
// material that is never issued shows.
const QString tube = QStringLiteral("钢管");
const QString coupler = QStringLiteral("扣件");

// Builds a movement keyed by material name only. clgg is emptied so that the rows of one name are
// not split by it, and lx carries the UTF-8 type text. E prints that text in its second column; F
// leaves that column empty.
MovementRow typed(MovementRow row, const char *lx)
{
    row.clgg.clear();
    row.lx = QString::fromUtf8(lx);
    return row;
}

} // namespace

// Lets Variant serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Variant)

// The rows of the daily accumulation statements on movements by material name: the day
// counts of the rules, the opening row, the running quantity out, the dates each variant
// shows and the signs of a sublease.
class TestDailyRows : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<bool>("deduct");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QStringList>("expected");
        // An opening of 120 out and 20 back leaves 100 held. Under every rule from 0 to 4, E
        // charges that 100 for all 31 days, so the rule's offsets never move the opening row.
        const QList<MovementRow> openingOnly{typed(opening(tube, march(1), "120", "20"), "发料")};
        for (int jsfs = 0; jsfs <= 4; ++jsfs) {
            QTest::addRow("E: opening charged the whole period, rule %d", jsfs)
                << Variant::E << false << false << jsfs << openingOnly
                << QStringList{"钢管|发料|2024-03-01(上)|100||100|31|310|2024-03-01||2024-03-01"};
        }
        // The issue earns 31 days, 10 × 31 × 0.1 = 31. The return credits the 22 days from the
        // 10th to the 31st, giving -22. That leaves 9 days charged and a running quantity of 0.
        const QList<MovementRow> issuedAndBack{typed(issue(tube, march(1), "10"), "发料"),
                                               typed(giveBack(tube, march(10), "10"), "收料")};
        QTest::newRow("E: issued the 1st, back the 10th, rule 0: 31 and -22 days")
            << Variant::E << false << false << 0 << issuedAndBack
            << QStringList{"钢管|发料|2024-03-01 |10||10|31|31|2024-03-01||2024-03-01",
                           "钢管|收料|2024-03-10||-10|0|22|-22|2024-03-01||2024-03-01"};
        // F keeps E's quantities, days and amounts. It prints no type text and shows each row's
        // own date through the period end as its interval.
        QTest::newRow("F: the same rows show their own interval")
            << Variant::F << false << false << 0 << issuedAndBack
            << QStringList{"钢管||2024-03-01 |10||10|31|31|2024-03-01 |2024-03-31 |2024-03-01",
                           "钢管||2024-03-10||-10|0|22|-22|2024-03-10|2024-03-31 |2024-03-01"};
        // The return of 4 on the 15th credits 16 days, -4 × 16 × 0.1 = -6.4, which leaves 6 out.
        QTest::newRow("E: rule 1 counts from the day before the issue")
            << Variant::E << false << false << 1
            << QList<MovementRow>{typed(issue(tube, march(5), "10"), "发料"),
                                  typed(giveBack(tube, march(15), "4"), "收料")}
            << QStringList{"钢管|发料|2024-03-05 |10||10|26|26|2024-03-04||2024-03-04",
                           "钢管|收料|2024-03-15||-4|6|16|-6.4|2024-03-04||2024-03-04"};
        QTest::newRow("E: rule 4 credits two days fewer")
            << Variant::E << false << false << 4
            << QList<MovementRow>{typed(issue(tube, march(5), "10"), "发料"),
                                  typed(giveBack(tube, march(15), "10"), "收料")}
            << QStringList{"钢管|发料|2024-03-05 |10||10|27|27|2024-03-05||2024-03-05",
                           "钢管|收料|2024-03-15||-10|0|18|-18|2024-03-05||2024-03-05"};
        // The issue of 5 on the 20th is charged for 12 days, 5 × 12 × 0.1 = 6, while the running
        // quantity rises from 50 to 55.
        QTest::newRow("E: a later issue is charged from the material's first day")
            << Variant::E << false << false << 2
            << QList<MovementRow>{typed(opening(tube, march(1), "50", "0"), "发料"),
                                  typed(issue(tube, march(20), "5"), "发料")}
            << QStringList{"钢管|发料|2024-03-01(上)|50||50|31|155|2024-03-01||2024-03-01",
                           "钢管|发料|2024-03-20 |5||55|12|6|2024-02-29||2024-02-29"};
        // 50 out and 50 back leave nothing held, so no opening row is written. The return of 5 on
        // the 3rd still credits 29 days, -5 × 29 × 0.1 = -14.5, and drives the balance to -5.
        QTest::newRow("E: returned all before the period: no opening row, balance kept")
            << Variant::E << false << false << 0
            << QList<MovementRow>{typed(opening(tube, march(1), "50", "50"), "发料"),
                                  typed(giveBack(tube, march(3), "5"), "收料")}
            << QStringList{"钢管|收料|2024-03-03||-5|-5|29|-14.5|2024-02-29||2024-02-29"};
        // A material that is only returned must not borrow the day or the balance of the
        // material before it, and its returns add up.
        QTest::newRow("E: returns of a material never issued")
            << Variant::E << false << false << 0
            << QList<MovementRow>{typed(issue(coupler, march(2), "3", "0.0125"), "发料"),
                                  typed(giveBack(tube, march(5), "2"), "收料"),
                                  typed(giveBack(tube, march(6), "3"), "丢赔")}
            << QStringList{"扣件|发料|2024-03-02 |3||3|30|1.125|2024-03-02||2024-03-02",
                           "钢管|收料|2024-03-05||-2|-2|27|-5.4|||",
                           "钢管|丢赔|2024-03-06||-3|-5|26|-7.8|||"};
        // On a sublease, receipts count negative: -100 × 31 × 0.1 = -310.
        const QList<MovementRow> received{typed(giveBack(tube, march(1), "100"), "入库")};
        QTest::newRow("E sublease: received the 1st, rule 0")
            << Variant::E << true << false << 0 << received
            << QStringList{"钢管|入库|2024-03-01||-100|-100|31|-310|||"};
        // The 600 held is -600 × 31 × 0.01 = -186. The receipt of 60 on the 11th adds -60 × 21 ×
        // 0.01 = -12.6, bringing the balance to -660. Sending back 300 on the 21st earns +30 over
        // 10 days.
        QTest::newRow("E sublease: held, received and sent back, rule 2")
            << Variant::E << true << false << 2
            << QList<MovementRow>{typed(opening(tube, march(1), "0", "600", "0.01"), "出库"),
                                  typed(giveBack(tube, march(11), "60", "0.01"), "入库"),
                                  typed(issue(tube, march(21), "300", "0.01"), "出库")}
            << QStringList{"钢管|出库|2024-03-01(上)|-600||-600|31|-186|2024-03-01||2024-03-01",
                           "钢管|入库|2024-03-11||-60|-660|21|-12.6|||",
                           "钢管|出库|2024-03-21 |300||-360|10|30|2024-02-29||2024-02-29"};
        // F takes the same contract with untyped movements and opposite directions from E's, yet
        // produces the same quantities, days and amounts.
        QTest::newRow("F sublease: the same contract read unmirrored")
            << Variant::F << true << false << 2
            << QList<MovementRow>{opening(tube, march(1), "600", "0", "0.01"),
                                  issue(tube, march(11), "60", "0.01"),
                                  giveBack(tube, march(21), "300", "0.01")}
            << QStringList{
                   "钢管||2024-03-01(上)||-600|-600|31|-186|2024-03-01|2024-03-31 |2024-03-01",
                   "钢管||2024-03-11 ||-60|-660|21|-12.6|2024-03-11 |2024-03-31 |2024-02-29",
                   "钢管||2024-03-21|300||-360|10|30|2024-03-21|2024-03-31 |"};
        // Without the deduct flag, the receipt of -5 is charged -5 × 31 × 0.1 = -15.5 while the
        // running quantity reads 5. With the flag, both the quantity and the amount turn positive.
        const QList<MovementRow> negativeReceipt{typed(giveBack(tube, march(1), "-5"), "入库")};
        QTest::newRow("E sublease: a negative receipt without the option shows negative")
            << Variant::E << true << false << 2 << negativeReceipt
            << QStringList{"钢管|入库|2024-03-01||-5|5|31|-15.5|||"};
        QTest::newRow("E sublease: with the option it keeps its sign")
            << Variant::E << true << true << 2 << negativeReceipt
            << QStringList{"钢管|入库|2024-03-01||5|5|31|15.5|||"};
    }

    void rows()
    {
        QFETCH(Variant, variant);
        QFETCH(bool, sublease);
        QFETCH(bool, deduct);
        QFETCH(int, jsfs);
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QStringList, expected);
        // jsfs comes only from the data rows, which use 0 to 4, so the index stays inside the
        // table.
        const dailyaccumulation::Period period{
            march(1), march(31), DailyAccumulationStatement::dayCountTable[size_t(jsfs)]};
        QCOMPARE(statementrowtexts::of(
                     dailyaccumulation::rows(movements, period, variant, sublease, deduct)),
                 expected);
    }

    void longNameCut()
    {
        const QString name = QStringLiteral("超长的材料名称一二三四五六七八九十");
        // The period carries empty offsets because only the cut of the name is under test.
        const auto rows =
            dailyaccumulation::rows({typed(issue(name, march(2), "1"), "发料")},
                                    {march(1), march(31), {}}, Variant::E, false, false);
        // The 17-character name keeps only its first 10 characters.
        QCOMPARE(rows.first().clmc, QStringLiteral("超长的材料名称一二三"));
    }
};

QINTRA_TEST(TestDailyRows)
#include "tst_dailyrows.moc"
