#include "gbk.h"
#include "hzbmtable.h"
#include "initials.h"
#include "testregistry.h"

#include <QSet>
#include <QTest>

// Checks of the tables generated at build time from Unihan and rime's wubi-86
// dictionary: their shape, their coverage of GB2312, and that the walk reads
// them as the rules say.
namespace
{

QList<QByteArrayView> entriesOf(QByteArrayView list)
{
    QList<QByteArrayView> entries;
    for (qsizetype start = 0; start < list.size();) {
        qsizetype blank = list.indexOf(' ', start);
        qsizetype end = blank < 0 ? list.size() : blank;
        entries.append(list.sliced(start, end - start));
        start = end + 1;
    }
    return entries;
}

int indexOfLetter(char letter)
{
    return int(QByteArrayView(Level2Letters).indexOf(letter));
}

// Every GB2312 Chinese character: rows B0 to F7, columns A1 to FE, except the
// five empty places at the end of level 1.
QList<QByteArray> gb2312Hanzi()
{
    QList<QByteArray> all;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                continue;
            const char bytes[] = {char(lead), char(trail)};
            all.append(QByteArray(bytes, 2));
        }
    }
    return all;
}

} // namespace

class TestHzbmData : public QObject
{
    Q_OBJECT

private slots:
    // Older code tables also held level-1 characters and put characters
    // with two initials in both lists; ours hold each level-2 character once,
    // under its earliest initial, so the counts come close but not equal.
    void level2ListSizes_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("originalCount");
        const int counts[] = {34, 143, 194, 149, 26, 83,  151, 153, 242, 100, 234, 133,
                              80, 4,   110, 175, 38, 205, 159, 92,  181, 296, 241};
        for (int i = 0; i < Level2ListCount; ++i)
            QTest::newRow(QByteArray(1, Level2Letters[i]).constData())
                << Level2Letters[i] << counts[i];
    }
    void level2ListSizes()
    {
        QFETCH(char, letter);
        QFETCH(int, originalCount);
        const QList<QByteArrayView> entries = entriesOf(Level2List(indexOfLetter(letter)));
        const int tolerance = qMax(10, originalCount / 3);
        QVERIFY2(qAbs(entries.size() - originalCount) <= tolerance,
                 qPrintable(QStringLiteral("%1 entries").arg(entries.size())));
        for (QByteArrayView entry : entries) {
            QCOMPARE(entry.size(), 2);
            QVERIFY(uchar(entry[0]) >= 0xD8 && uchar(entry[0]) <= 0xF7);
            QVERIFY(uchar(entry[1]) >= 0xA1 && uchar(entry[1]) <= 0xFE);
            QCOMPARE(GetPinyinInitialsOfGbk(entry), QByteArray(1, letter));
        }
    }

    // Each level-2 character stands in at most one list; older tables left 92
    // of the 3,008 without a letter, the readings leave at most as many.
    void level2ListsCoverLevel2()
    {
        QSet<QByteArray> seen;
        int total = 0;
        for (int i = 0; i < Level2ListCount; ++i) {
            for (QByteArrayView entry : entriesOf(Level2List(i))) {
                seen.insert(entry.toByteArray());
                ++total;
            }
        }
        QCOMPARE(seen.size(), total);
        QVERIFY2(total >= 3008 - 92, qPrintable(QString::number(total)));
    }

    void level2Samples_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("characters");
        QTest::newRow("A") << 'A' << u"锕捱嗳嗌嫒瑷"_qs;
        QTest::newRow("B") << 'B' << u"茇菝岜灞钯粑"_qs;
        QTest::newRow("O") << 'O' << u"讴怄瓯耦"_qs;
        QTest::newRow("Z") << 'Z' << u"咂甾拶瓒昝簪"_qs;
    }
    void level2Samples()
    {
        QFETCH(char, letter);
        QFETCH(QString, characters);
        const QList<QByteArrayView> entries = entriesOf(Level2List(indexOfLetter(letter)));
        for (QChar c : characters) {
            QVERIFY2(entries.contains(gbk::encode(QString(c))), qPrintable(QString(c)));
            QCOMPARE(GetPinyinInitials(QString(c)), QString(QLatin1Char(letter)));
        }
    }

    // Every pair the walk can meet gives the level-1 range letter, else the
    // letter of the first list holding the two bytes side by side, else "!".
    void pairsFollowTheListSearch()
    {
        for (int lead = 0; lead < 256; ++lead) {
            const QByteArray passThrough = GetPinyinInitialsOfGbk(QByteArray(1, char(lead)));
            if (passThrough == QByteArray(1, char(lead)))
                continue;
            for (int trail = 0; trail < 256; ++trail) {
                const char bytes[] = {char(lead), char(trail)};
                const QByteArray pair(bytes, 2);
                char expected = GetGB2312Initial(uchar(lead), uchar(trail));
                for (int i = 0; expected == '\0' && i < Level2ListCount; ++i) {
                    if (Level2List(i).indexOf(pair) >= 0)
                        expected = Level2Letters[i];
                }
                if (GetPinyinInitialsOfGbk(pair) != QByteArray(1, expected ? expected : '!'))
                    QFAIL(qPrintable(QStringLiteral("pair %1").arg(lead * 256 + trail, 4, 16)));
            }
        }
    }

    void wubiTableCoversGb2312()
    {
        const THZBMTable &table = THZBMTable::instance();
        const QList<QByteArray> hanzi = gb2312Hanzi();
        QCOMPARE(hanzi.size(), 6763);
        QCOMPARE(table.count(), hanzi.size());
        for (const QByteArray &character : hanzi) {
            int index = table.FindPrefix(character);
            QVERIFY2(index >= 0, qPrintable(gbk::decode(character)));
            QByteArrayView code = table.line(index).sliced(2);
            QVERIFY(code.size() >= 1 && code.size() <= 4);
            for (char key : code)
                QVERIFY(key >= 'a' && key <= 'y');
            QCOMPARE(GetWubiInitials(gbk::decode(character)), QString(QLatin1Char(code[0])));
        }
    }
};

QINTRA_TEST(TestHzbmData)
#include "tst_hzbmdata.moc"
