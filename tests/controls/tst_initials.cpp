/*
 * Checks the conversion of Chinese text to pinyin and wubi initials. GetPinyinInitials encodes
 * text to GBK and walks the bytes. ASCII letters, digits and a set of signs pass through. Any
 * other byte pairs with the byte after it, or with 0 at the end. A pair gives the letter of its
 * level-1 range from GetGB2312Initial, else the letter of the level-2 list holding it, else "!".
 * GetWubiInitials takes the first key of each character's code in THZBMTable and skips everything
 * else. FirstLeadBytePos, EncodeGbkForSearch and THZBMTable's prefix search are checked against
 * references.
 */
#include "gbk.h"
#include "hzbmtable.h"
#include "initials.h"
#include "testregistry.h"

#include <QTest>

namespace
{

QString fromGbk(const char *bytes)
{
    return gbk::decode(QByteArray(bytes));
}

// Reference for FirstLeadBytePos, straight from the platform's converter.
int firstLeadByteOf(const QByteArray &bytes)
{
    // Returns the one-based byte position of the first lead byte, or 0 when there is none.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (gbk::isLeadByte(uchar(bytes[i])))
            return int(i) + 1;
    }
    return 0;
}

} // namespace

class TestInitials : public QObject
{
    Q_OBJECT

private slots:
    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");

        QTest::newRow("level 1") << u"钢管"_qs << u"GG"_qs;
        QTest::newRow("three characters") << u"钢模板"_qs << u"GMB"_qs;
        QTest::newRow("another") << u"扣件"_qs << u"KJ"_qs;
        QTest::newRow("level 2 through the lists") << u"锕"_qs << u"A"_qs;
        // The lists hold every level-2 character that has a Mandarin reading,
        // the radical 丨 (gǔn) too, which older code tables left without a letter.
        QTest::newRow("level 2 radical with a reading") << u"丨"_qs << u"G"_qs;
        // 钯 is level 2 and is read from the lists between two level-1 characters.
        QTest::newRow("mixed levels") << u"钢钯管"_qs << u"GBG"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letters keep their case") << u"ab-12"_qs << u"ab-12"_qs;
        QTest::newRow("every pass-through sign")
            << u"!.#$%()*+-,/[\\|^~`@{}_"_qs << u"!.#$%()*+-,/[\\|^~`@{}_"_qs;
        // A blank is not passed through: it pairs with the next byte, or with the end's 0, and
        // that pair gives "!". So in " A" the letter is consumed along with the blank.
        QTest::newRow("trailing blank") << u"钢 "_qs << u"G!"_qs;
        QTest::newRow("blank between characters") << u"钢 管"_qs << u"G!!"_qs;
        QTest::newRow("blank before a letter") << u" A"_qs << u"!"_qs;
        QTest::newRow("blank hides only one letter") << u" Ab"_qs << u"!b"_qs;
        // The colon pairs the same way, so b is lost and 1 passes.
        QTest::newRow("colon pairs with a letter") << u"a:b1"_qs << u"a!1"_qs;
        // "]" takes 钢's lead byte; the trail byte D6 is left with the end's
        // 0, and D600 lies in Z's range.
        QTest::newRow("closing bracket shifts the walk") << u"]钢"_qs << u"!Z"_qs;
        QTest::newRow("full-width punctuation") << u"钢，管"_qs << u"G!G"_qs;
        // Φ is consumed as one pair that no range or list holds, so it gives a single "!".
        QTest::newRow("Latin around Chinese") << u"Φ48钢管A型"_qs << u"!48GGAX"_qs;
        // As with "]": the ? takes 钢's lead byte, and the trail byte pairs with b into Z's range.
        QTest::newRow("outside GBK becomes ? and pairs") << u"😀钢b"_qs << u"!Z"_qs;
        // GBK's extension characters in level 1's lead bytes, trail below A1:
        // the ranges compare whole codes, so B140 falls inside B's range and
        // B040 before A's.
        QTest::newRow("extension in a range") << fromGbk("\xB1\x40") << u"B"_qs;
        QTest::newRow("extension before the ranges") << fromGbk("\xB0\x40") << u"!"_qs;
        QTest::newRow("extension outside") << fromGbk("\x81\x40") << u"!"_qs;
        // Byte 80 is not passed through, so it shifts the walk just as "]" does.
        QTest::newRow("euro sign, single byte 80") << u"€钢"_qs << u"!Z"_qs;
    }
    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(GetPinyinInitials(text), initials);
        // The text path and the byte path are one walk.
        QCOMPARE(QString::fromLatin1(GetPinyinInitialsOfGbk(gbk::encode(text))), initials);
    }

    void pinyinWalkOverRawBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("initials");
        // B8 D6 gives G. DC is left with the end's 0, and DC00 matches neither a range nor a list.
        QTest::newRow("lone byte outside the ranges")
            << QByteArray("\xB8\xD6\xDC") << QByteArray("G!");
        // B900 falls inside G's range by whole-code comparison.
        QTest::newRow("lone byte pairs with 0") << QByteArray("\xB9") << QByteArray("G");
        // NUL pairs with b, so only a and c survive.
        QTest::newRow("NUL is not passed through") << QByteArray("a\0bc", 4) << QByteArray("a!c");
        // FF takes '1' as its pair, and a passes.
        QTest::newRow("byte FF") << QByteArray("\xFF") + "1a" << QByteArray("!a");
    }
    void pinyinWalkOverRawBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, initials);
        QCOMPARE(GetPinyinInitialsOfGbk(bytes), initials);
    }

    void gb2312Initial_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<char>("letter");
        // Ranges are spans of whole codes, lead * 256 + trail. No range is lettered I, U or V, so
        // H runs straight into J and T into W. Codes before B0A1 or after D7F9, level 2 included,
        // give 0.
        QTest::newRow("first of A") << 0xB0A1 << 'A';
        QTest::newRow("before A") << 0xB0A0 << '\0';
        QTest::newRow("last of A") << 0xB0C4 << 'A';
        QTest::newRow("first of B") << 0xB0C5 << 'B';
        QTest::newRow("H then J, no I") << 0xBBF6 << 'H';
        QTest::newRow("J after H") << 0xBBF7 << 'J';
        QTest::newRow("T then W, no U or V") << 0xCDD9 << 'T';
        QTest::newRow("W after T") << 0xCDDA << 'W';
        QTest::newRow("last of Z") << 0xD7F9 << 'Z';
        QTest::newRow("after Z") << 0xD7FA << '\0';
        QTest::newRow("level 2") << 0xD8A1 << '\0';
        QTest::newRow("trail below A1 inside M") << 0xC340 << 'M';
        QTest::newRow("ASCII pair") << 0x2041 << '\0';
    }
    void gb2312Initial()
    {
        QFETCH(int, code);
        QFETCH(char, letter);
        QCOMPARE(GetGB2312Initial(uchar(code >> 8), uchar(code & 0xFF)), letter);
    }

    void wubiInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        // Signs, blanks, Latin letters and characters outside GB2312 add nothing here, unlike the
        // pinyin walk's "!".
        QTest::newRow("simple code of 不") << u"不锈钢"_qs << u"iqq"_qs;
        QTest::newRow("three characters") << u"钢模板"_qs << u"qss"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("Latin letters") << u"abcXYZ"_qs << QString();
        QTest::newRow("letter and digit") << u"A1"_qs << QString();
        QTest::newRow("signs and blanks skipped") << u"钢, 管!"_qs << u"qt"_qs;
        QTest::newRow("full-width sign") << u"钢，管"_qs << u"qt"_qs;
        QTest::newRow("GBK but not GB2312") << fromGbk("\x81\x40") << QString();
        QTest::newRow("outside GBK") << u"😀"_qs << QString();
    }
    void wubiInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(GetWubiInitials(text), initials);
    }

    void firstLeadBytePos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        // Positions are one-based byte offsets in the GBK bytes. In "钢a管" the first character's
        // byte 1 wins, and the euro's single byte is not a lead byte.
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ASCII") << u"abc 12"_qs << 0;
        QTest::newRow("first") << u"钢管"_qs << 1;
        QTest::newRow("after letters") << u"ab钢"_qs << 3;
        QTest::newRow("counted in bytes") << u"钢a管"_qs << 1;
        QTest::newRow("full-width sign") << u"a，"_qs << 2;
        QTest::newRow("euro is one byte") << u"€钢"_qs << 2;
        QTest::newRow("outside GBK is ?") << u"😀"_qs << 0;
    }
    void firstLeadBytePos()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QCOMPARE(FirstLeadBytePos(text), position);
        QCOMPARE(firstLeadByteOf(gbk::encode(text)), position);
    }

    // The search encodes through its own table; it must give gbk::encode's
    // bytes for every code unit, surrogates included.
    void encoderMatchesPlatform()
    {
        QString chunk;
        // Units 1 to FFFF go in chunks of 512 with surrogates left out. The pass with unit 0x10000
        // adds nothing and only flushes the last partial chunk.
        for (int unit = 1; unit <= 0x10000; ++unit) {
            if (unit < 0x10000 && !QChar::isSurrogate(char16_t(unit)))
                chunk.append(QChar(char16_t(unit)));
            if (chunk.size() == 512 || unit == 0x10000) {
                QCOMPARE(EncodeGbkForSearch(chunk), gbk::encode(chunk));
                chunk.clear();
            }
        }
        // Surrogates are tried on their own: a valid pair, a lone high one before a letter, a lone
        // low one after a letter, and a lone high one at the end.
        const QString surrogates[] = {u"a😀b"_qs, QString(QChar(0xD800)) + u"a"_qs,
                                      u"b"_qs + QChar(0xDC00), QString(QChar(0xDBFF))};
        for (const QString &s : surrogates)
            QCOMPARE(EncodeGbkForSearch(s), gbk::encode(s));
    }

    void tableFindPrefix_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("found"); // the line found, empty for none

        // The lines are unsorted and one is empty; the check in the test body requires the table
        // to hold them in strictly ascending order.
        const QByteArray lines = QByteArray("\xB0\xA1") + "ab\r\nzz\r\nbcd\r\n\r\nabc\r\nb\r\n";
        // FindPrefix returns the index of a line starting with the key, or a negative value. "ab"
        // finds "abc", "bc" passes the shorter "b" to reach "bcd", and "zzz" matches nothing.
        QTest::newRow("prefix") << lines << QByteArray("ab") << QByteArray("abc");
        QTest::newRow("whole line") << lines << QByteArray("zz") << QByteArray("zz");
        QTest::newRow("one byte") << lines << QByteArray("z") << QByteArray("zz");
        // Bytes compare as unsigned, so B0 A1 sorts after every ASCII line.
        QTest::newRow("high bytes sort last")
            << lines << QByteArray("\xB0\xA1") << QByteArray("\xB0\xA1") + "ab";
        QTest::newRow("absent") << lines << QByteArray("q") << QByteArray();
        QTest::newRow("key longer than line") << lines << QByteArray("zzz") << QByteArray();
        QTest::newRow("shorter line first") << lines << QByteArray("bc") << QByteArray("bcd");
        QTest::newRow("empty table") << QByteArray() << QByteArray("a") << QByteArray();
        // The last line is read even without a closing CR LF.
        QTest::newRow("no final CR LF")
            << QByteArray("x1\r\ny2") << QByteArray("y") << QByteArray("y2");
    }
    void tableFindPrefix()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, found);
        THZBMTable table(text);
        for (int i = 1; i < table.count(); ++i)
            QVERIFY(table.line(i - 1).compare(table.line(i)) < 0);
        int index = table.FindPrefix(key);
        QCOMPARE(index < 0 ? QByteArray() : table.line(index).toByteArray(), found);
    }
};

QINTRA_TEST(TestInitials)
#include "tst_initials.moc"
