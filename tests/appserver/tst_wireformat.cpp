/*
 * Exercises the wire encoding of query results. Whole results go through encodeResult and
 * decodeResult, and streamed results go through ResultWriter and ResultReader pieces. The test
 * checks that decodeResult's `whole` flag tells a complete result from anything else. sampleResult
 * is the shared fixture for the round trip and the truncation test: one column of each ColumnType,
 * one row of ordinary values, and one row of nulls and empties. Hand-built byte inputs check that
 * false lengths yield no rows, and that integers at and beyond 64 bits come back with exact
 * values.
 */
#include "decimal.h"
#include "testregistry.h"
#include "wireformat.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <limits>

namespace
{

// The second row mixes invalid QVariants in the first four cells with an empty but non-null string
// in the text cell, so the round trip must keep null and empty text apart.
ResultSet sampleResult()
{
    ResultSet r;
    // Only the Decimal column has a nonzero scale, 4, matching the four decimals of its sample
    // value.
    r.columns = {{QStringLiteral("k"), ColumnType::Integer, 0},
                 {QStringLiteral("sl"), ColumnType::Decimal, 4},
                 {QStringLiteral("rq"), ColumnType::Date, 0},
                 {QStringLiteral("at"), ColumnType::DateTime, 0},
                 {QStringLiteral("mc"), ColumnType::Text, 0},
                 {QStringLiteral("raw"), ColumnType::Blob, 0},
                 {QStringLiteral("ok"), ColumnType::Boolean, 0}};
    // The text holds non-ASCII characters, the blob holds zero bytes, and the time has
    // milliseconds, so any lossy encoding of these shows up as a mismatch.
    r.rows = {{qint64(-7), QVariant::fromValue(*Decimal::parse(u"-1234.5678")), QDate(2026, 2, 28),
               QDateTime(QDate(2026, 12, 12), QTime(8, 30, 15, 120)), QStringLiteral("钢管 Φ48"),
               QByteArray("\0\1\2", 3), true},
              {QVariant(), QVariant(), QVariant(), QVariant(), QString(""), QByteArray(), false}};
    return r;
}

} // namespace

// Results as the client reads them: whole ones come back exactly, and bytes
// that are not one whole result are said to be so, never read past.
class TestWireFormat : public QObject
{
    Q_OBJECT

private slots:
    void aResultComesBackExactly()
    {
        const ResultSet sent = sampleResult();
        bool whole = false;
        const ResultSet back = wire::decodeResult(wire::encodeResult(sent), &whole);
        QVERIFY(whole);
        QCOMPARE(back.columns.size(), sent.columns.size());
        for (int c = 0; c < sent.columns.size(); ++c) {
            QCOMPARE(back.columns[c].name, sent.columns[c].name);
            QCOMPARE(back.columns[c].type, sent.columns[c].type);
            QCOMPARE(back.columns[c].scale, sent.columns[c].scale);
        }
        QCOMPARE(back.rows.size(), sent.rows.size());
        // Cell 1 is compared as Decimal values, which is why the loop below skips it.
        QCOMPARE(back.rows[0][1].value<Decimal>(), sent.rows[0][1].value<Decimal>());
        for (int c : {0, 2, 3, 4, 5, 6})
            QCOMPARE(back.rows[0][c], sent.rows[0][c]);
        // Only cells 0 to 3 of the null row must be invalid, because cell 4 has to come back as a
        // valid empty string.
        for (int c = 0; c < 4; ++c)
            QVERIFY(!back.rows[1][c].isValid());
        QCOMPARE(back.rows[1][4], QVariant(QString("")));
    }

    // A result sent in pieces, each behind the head of its frame, reads back as the
    // rows written, whatever their number and size.
    void piecesAndTheirFramesComeBackExactly_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("textBytes");
        QTest::newRow("one row") << 1 << 10;
        QTest::newRow("a large row") << 1 << 300000;
        QTest::newRow("30 rows") << 30 << 5;
        QTest::newRow("70000 rows") << 70000 << 0;
    }
    void piecesAndTheirFramesComeBackExactly()
    {
        QFETCH(int, rows);
        QFETCH(int, textBytes);
        wire::ResultWriter writer;
        wire::ResultReader reader;
        // Both pieces carry the same rows, so the reader must append across pieces. With rows = 30
        // it ends with 60 rows, the last holding 29, since r restarts at 0 in each piece.
        for (int piece = 0; piece < 2; ++piece) {
            for (int r = 0; r < rows; ++r)
                writer.addRow({qint64(r), QString(textBytes, u'x')});
            const QByteArray bytes = writer.takePiece();
            QCborMap frame;
            // An id of 1 << 40 does not fit in 32 bits, so the head must encode a wide id exactly
            // as encodeFrame does.
            frame.insert(QStringLiteral("id"), qint64(1) << 40);
            frame.insert(QStringLiteral("part"), bytes);
            // For every piece size in the data rows, the head from partFrameHead followed by the
            // raw piece bytes must equal the whole frame encoded as a map.
            QCOMPARE(wire::partFrameHead(qint64(1) << 40, bytes.size()) + bytes,
                     wire::encodeFrame(frame));
            QVERIFY(reader.addPiece(bytes));
        }
        // The column list reaches the reader only at finish, after every piece has been added.
        QVERIFY(reader.finish(writer.finish({{QStringLiteral("k"), ColumnType::Integer, 0},
                                             {QStringLiteral("t"), ColumnType::Text, 0}})));
        const ResultSet back = reader.take();
        QCOMPARE(back.rows.size(), 2 * rows);
        QCOMPARE(back.rows.last().value(0).toLongLong(), rows - 1);
        QCOMPARE(back.rows.last().value(1).toString().size(), textBytes);
    }

    void aResultCutShortIsNotWhole()
    {
        const QByteArray bytes = wire::encodeResult(sampleResult());
        // Every proper prefix, from zero bytes to one byte short, must read as not whole. Whatever
        // rows a partial decode returns must not exceed the two that were sent.
        for (qsizetype size = 0; size < bytes.size(); ++size) {
            bool whole = true;
            const ResultSet back = wire::decodeResult(bytes.left(size), &whole);
            QVERIFY2(!whole, qPrintable(QStringLiteral("cut at %1").arg(size)));
            QVERIFY(back.rows.size() <= 2);
        }
    }

    void falseLengthsAreNotBelieved_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // [2 items: [columns], [rows]] with lengths far beyond the bytes there are
        QTest::newRow("columns") << QByteArray::fromHex("829b00ffffffffffffff80");
        QTest::newRow("rows") << QByteArray::fromHex("82809b00ffffffffffffff");
        QTest::newRow("row of the wrong width") << QByteArray::fromHex("8281836161000081820102");
    }
    void falseLengthsAreNotBelieved()
    {
        QFETCH(QByteArray, bytes);
        // whole starts true so that the test sees decodeResult clear it.
        bool whole = true;
        const ResultSet back = wire::decodeResult(bytes, &whole);
        QVERIFY(!whole);
        QVERIFY(back.rows.isEmpty());
    }

    // A hostile or foreign sender may put any CBOR integer in a cell.
    void integersAtTheEdgeOf64Bits_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("smallest qint64") << QByteArray::fromHex("3b7fffffffffffffff")
                                         << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("largest qint64") << QByteArray::fromHex("1b7fffffffffffffff")
                                        << QVariant(std::numeric_limits<qint64>::max());
        // Integers outside the qint64 range are expected back as doubles rather than wrapped or
        // clamped.
        QTest::newRow("one below")
            << QByteArray::fromHex("3b8000000000000000") << QVariant(-9223372036854775809.0);
        QTest::newRow("most negative")
            << QByteArray::fromHex("3bffffffffffffffff") << QVariant(-18446744073709551616.0);
        QTest::newRow("largest unsigned")
            << QByteArray::fromHex("1bffffffffffffffff") << QVariant(18446744073709551615.0);
        // a money cell whose units do not fit is no amount at all, never 0
        QTest::newRow("decimal units beyond")
            << QByteArray::fromHex("c482213b8000000000000000") << QVariant();
    }
    void integersAtTheEdgeOf64Bits()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QVariant, expected);
        // [[["a", integer, scale 0, size 0]], [[cell]]]
        const QByteArray bytes = QByteArray::fromHex("82818461610000008181") + cell;
        // whole starts false here, so decodeResult must set it for these one-cell results.
        bool whole = false;
        const ResultSet back = wire::decodeResult(bytes, &whole);
        QVERIFY(whole);
        QCOMPARE(back.rows.size(), 1);
        QCOMPARE(back.rows[0][0], expected);
    }
};

QINTRA_TEST(TestWireFormat)
#include "tst_wireformat.moc"
