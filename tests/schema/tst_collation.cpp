#include "collation.h"
#include "testregistry.h"
#include "textordercases.h"

#include <QTest>

namespace
{

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

class TestCollation : public QObject
{
    Q_OBJECT

private slots:
    void ordersPairs_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        for (const TextOrderCase &c : textOrderCases)
            QTest::newRow(c.label) << QString::fromUtf16(c.a) << QString::fromUtf16(c.b) << c.order;
        QTest::newRow("full-width letter differs")
            << QStringLiteral("ａ") << QStringLiteral("a") << 1;
        QTest::newRow("characters outside GBK differ")
            << QStringLiteral("😀") << QStringLiteral("😁") << -1;
        // The same low half: only the high half of the pair tells them apart.
        QTest::newRow("rare characters differing in the high half")
            << QString::fromUcs4(U"\U00020000") << QString::fromUcs4(U"\U00020400") << -1;
        QTest::newRow("empty before blank-free text") << QString() << QStringLiteral("a") << -1;
        QTest::newRow("blanks only equal empty") << QStringLiteral("   ") << QString() << 0;
    }

    void ordersPairs()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(sign(compareText(a, b)), order);
        QCOMPARE(sign(compareText(b, a)), -order);
    }
};

QINTRA_TEST(TestCollation)
#include "tst_collation.moc"
