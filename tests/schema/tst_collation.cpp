/*
 * Checks the collation's two comparison functions, compareText on QString and compareUtf8Text on
 * UTF-8 bytes, against the shared ordered pairs plus a few extra cases. Every pair is checked in
 * both argument orders, so the sign must flip when the arguments are swapped. A second test passes
 * each pair from a list of byte strings, malformed UTF-8 among them, through compareUtf8Text. It
 * also passes the UTF-16 that SQLite makes of the same bytes through compareText, and requires
 * both to give the same sign.
 */
#include "collation.h"
#include "testregistry.h"
#include "textordercases.h"

#include <QTest>
#include <sqlite3.h>

namespace
{

// Reduces a comparison result to -1, 0 or 1, because only its sign is checked. For example, 7
// gives 1 - 0 = 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The UTF-16 text SQLite makes of UTF-8 bytes, as it hands them to a UTF-16 collation.
QString sqliteUtf16(const QByteArray &utf8)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select ?", -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray need not outlive the
    // statement.
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    // The byte count is halved to give UTF-16 code units. The text is copied into the QString
    // before finalize releases SQLite's buffer.
    const QString text(static_cast<const QChar *>(sqlite3_column_text16(stmt, 0)),
                       sqlite3_column_bytes16(stmt, 0) / 2);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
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
        // With trailing blanks ignored, an empty text sorts before any text.
        QTest::newRow("empty before blank-free text") << QString() << QStringLiteral("a") << -1;
        // Because trailing blanks are ignored, a text of blanks alone compares equal to empty.
        QTest::newRow("blanks only equal empty") << QStringLiteral("   ") << QString() << 0;
    }

    void ordersPairs()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(sign(compareText(a, b)), order);
        // Swapping the arguments must negate the order; a 0 stays 0.
        QCOMPARE(sign(compareText(b, a)), -order);
        // The UTF-8 form of the same pair must give the same sign as the QString comparison.
        QCOMPARE(sign(compareUtf8Text(a.toUtf8(), b.toUtf8())), order);
        QCOMPARE(sign(compareUtf8Text(b.toUtf8(), a.toUtf8())), -order);
    }

    // A company file's texts are compared as UTF-8 where they lie; malformed bytes too order
    // as SQLite's UTF-16 form of them does.
    void ordersUtf8AsItsUtf16Form()
    {
        const QList<QByteArray> texts{
            "abc",
            "ABC ",
            "\xe9\x92\xa2\xe7\xae\xa1",
            "\xe9\x92\xa2",
            "\x80"
            "abc",
            "\xbf",
            "\xc0\xaf",
            "\xed\xa0\x80",
            "\xef\xbf\xbe",
            "\xe9\x92",
            "\xfe\x80",
            "\xff\x80\x80",
            "\xf8\x88\x80\x80\x80",
            "\xf4\x90\x80\x80",
            "\xf0\x9f\x98\x80",
            "\xf0\xa0\x80\x80",
            "\xef\xbf\xbd",
            "a\xe9\x92\xa2 ",
        };
        // Covers every ordered pair, each text against itself included. On failure, the hex of
        // both byte strings is printed.
        for (const QByteArray &a : texts)
            for (const QByteArray &b : texts)
                QVERIFY2(sign(compareUtf8Text(a, b)) ==
                             sign(compareText(sqliteUtf16(a), sqliteUtf16(b))),
                         qPrintable(QString::fromLatin1(a.toHex() + " / " + b.toHex())));
    }
};

QINTRA_TEST(TestCollation)
#include "tst_collation.moc"
