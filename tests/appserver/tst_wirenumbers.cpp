#include "decimal.h"
#include "rawclient.h"
#include "testregistry.h"
#include "testserver.h"

#include <QCborArray>
#include <QTest>
#include <cmath>
#include <limits>

namespace
{

// A value as CBOR bytes, the way any client may encode it.
QByteArray cborOf(const QCborValue &value)
{
    return value.toCbor();
}

// A decimal as the wire carries it: tag 4 around [exponent, units].
QByteArray wireDecimal(int places, qint64 units)
{
    return cborOf(QCborValue(QCborTag(4), QCborArray{-places, units}));
}

// 999999999999999.9999: its units need 64 unsigned bits, which CBOR carries as they are
// (major type 0 with an 8-byte argument).
QByteArray nineteenNines()
{
    return QByteArray::fromHex("c48223"
                               "1b"
                               "8ac7230489e7ffff");
}

// An exec of `sql` with its one parameter "v" holding the CBOR bytes `value`.
QByteArray execFrame(qint64 id, const QString &sql, const QByteArray &value)
{
    const QByteArray stand = QByteArrayLiteral("value stands here");
    QCborMap body = statementBody(sql);
    body.insert(QStringLiteral("op"), QStringLiteral("exec"));
    body.insert(QStringLiteral("id"), id);
    body.insert(QStringLiteral("params"), QCborMap{{QStringLiteral("v"), stand}});
    QByteArray bytes = body.toCborValue().toCbor();
    bytes.replace(cborOf(stand), value);
    return framed(bytes);
}

// The stored value read back exactly: SQLite's sum reads each stored number at the 15
// digits it keeps, PostgreSQL's is exact; "NULL" when the column holds none.
QString storedText(RemoteConnection &c, const QString &column)
{
    const ResultSet r = c.query(QStringLiteral("select sum(%1) from gs_tz").arg(column));
    const QVariant v = r.rows.value(0).value(0);
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().normalized().toString();
    return v.toString();
}

} // namespace

// A value a client binds into a number column is kept alike on SQLite and PostgreSQL,
// whoever sends it and however it is encoded: what is no number, or no number the column
// can hold exactly, is refused in the operator's words naming the column, with nothing
// written; more decimals than the column keeps are rounded half away from zero, as
// PostgreSQL rounds a numeric.
class TestWireNumbers : public QObject
{
    Q_OBJECT

private slots:
    void numbersAreKeptAlikeOnBothBackends_data() { addBackendRows(); }
    void numbersAreKeptAlikeOnBothBackends()
    {
        QFETCH(TestServer::Backend, backend);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        const auto notNumber = [](const char *column, const char *shown) {
            return QStringLiteral("“%1”不是有效的数值（%2），没有保存")
                .arg(QLatin1String(column), QLatin1String(shown));
        };
        const auto notWhole = [](const char *shown) {
            return QStringLiteral("“jsfs”不是有效的整数（%1），没有保存").arg(QLatin1String(shown));
        };
        const auto beyond = [](const char *column, const char *shown) {
            return QStringLiteral("“%1”数值超出了允许的范围（%2），没有保存")
                .arg(QLatin1String(column), QLatin1String(shown));
        };
        const auto inexact = [](const char *shown) {
            return QStringLiteral("“clyf”的有效数字超过 15 位，不能准确保存（%1），没有保存")
                .arg(QLatin1String(shown));
        };
        struct Case {
            const char *name;
            const char *column; // of gs_tz, whose one row each case updates
            QByteArray value;   // CBOR
            QString kept;       // the value stored, or empty when refused
            QString refusal;
        };
        const Case cases[] = {
            {"money of 19 digits, units beyond 64 bits",
             "clyf",
             nineteenNines(),
             {},
             QStringLiteral("参数 :v 的值无法识别，没有执行")},
            {"money of 19 digits as text",
             "clyf",
             cborOf(QStringLiteral("999999999999999.9999")),
             {},
             inexact("999999999999999.9999")},
            {"money of 16 digits once rounded",
             "clyf",
             wireDecimal(5, 12345678901234567LL),
             {},
             inexact("123456789012.34567")},
            {"money of 15 digits",
             "clyf",
             wireDecimal(4, 99999999999999LL),
             QStringLiteral("9999999999.9999"),
             {}},
            {"money NaN", "clyf", cborOf(nan), {}, notNumber("clyf", "nan")},
            {"money infinity", "clyf", cborOf(infinity), {}, notNumber("clyf", "inf")},
            {"money minus infinity", "clyf", cborOf(-infinity), {}, notNumber("clyf", "-inf")},
            {"money NaN as text",
             "clyf",
             cborOf(QStringLiteral("NaN")),
             {},
             notNumber("clyf", "NaN")},
            {"money in words", "clyf", cborOf(QStringLiteral("abc")), {}, notNumber("clyf", "abc")},
            {"money empty", "clyf", cborOf(QStringLiteral("")), {}, notNumber("clyf", "")},
            {"money as a date",
             "clyf",
             cborOf(QCborValue(QCborTag(40000), 2461000)),
             {},
             notNumber("clyf", "2025-11-20")},
            {"money under a tag of no kind",
             "clyf",
             cborOf(QCborValue(QCborTag(1000), 5)),
             {},
             QStringLiteral("参数 :v 的值无法识别，没有执行")},
            {"money of 10^15", "clyf", cborOf(1e15), {}, beyond("clyf", "1e+15")},
            {"money of eight decimals",
             "clyf",
             wireDecimal(8, 123456789),
             QStringLiteral("1.2346"),
             {}},
            {"money half a unit", "clyf", wireDecimal(5, 200005), QStringLiteral("2.0001"), {}},
            {"money minus half a unit",
             "clyf",
             wireDecimal(5, -200005),
             QStringLiteral("-2.0001"),
             {}},
            {"money half a unit as a double",
             "clyf",
             cborOf(2.00005),
             QStringLiteral("2.0001"),
             {}},
            {"money as text with blanks",
             "clyf",
             cborOf(QStringLiteral(" 12.5 ")),
             QStringLiteral("12.5"),
             {}},
            {"price of eight decimals",
             "tzzf",
             wireDecimal(8, 100000005),
             QStringLiteral("1.0000001"),
             {}},
            {"whole number of 2.5", "jsfs", cborOf(2.5), {}, notWhole("2.5")},
            {"whole number of 2.5 as a decimal", "jsfs", wireDecimal(1, 25), {}, notWhole("2.5")},
            {"whole number of 7.0 as a decimal",
             "jsfs",
             wireDecimal(1, 70),
             QStringLiteral("7"),
             {}},
            {"whole number of 7.0 as a double", "jsfs", cborOf(7.0), QStringLiteral("7"), {}},
            {"whole number NaN", "jsfs", cborOf(nan), {}, notWhole("nan")},
            {"whole number true", "jsfs", cborOf(true), QStringLiteral("1"), {}},
        };
        TestServer server(backend);
        auto reader = server.connect();
        RawClient raw(server.port());
        QVERIFY(raw.logIn(server.connectionName(), server.secret()));
        QStringList wrong; // every case that went otherwise, to see them all at once
        qint64 id = 1000;
        for (const Case &k : cases) {
            const QString column = QLatin1String(k.column);
            const QString before = storedText(*reader, column);
            raw.sendBytes(
                execFrame(++id, QStringLiteral("update gs_tz set %1=:v").arg(column), k.value));
            const std::optional<QCborMap> answer = raw.readFrame();
            QVERIFY2(answer, k.name);
            const QString refusal = answer->value(QStringLiteral("ok")).toBool()
                                        ? QString()
                                        : answer->value(QStringLiteral("error")).toString();
            const QString stored = storedText(*reader, column);
            const QString expected = k.refusal.isEmpty() ? k.kept : before;
            if (refusal != k.refusal || stored != expected)
                wrong << QStringLiteral("%1: answered \"%2\", stored %3")
                             .arg(QLatin1String(k.name), refusal, stored);
        }
        for (const QString &line : std::as_const(wrong))
            qWarning("%s", qPrintable(line));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 cases went otherwise")
                                                 .arg(wrong.size())
                                                 .arg(std::size(cases))));
    }

    // A refused value leaves nothing of its statement: no row is added.
    void aRefusedNumberAddsNoRow_data() { addBackendRows(); }
    void aRefusedNumberAddsNoRow()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const QString count = QStringLiteral("select count(*) from jf");
        const qint64 before = c->query(count).rows.value(0).value(0).toLongLong();
        for (const QVariant &fee :
             {QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(QStringLiteral("abc")),
              QVariant(QStringLiteral("999999999999999.9999"))}) {
            try {
                c->exec(QStringLiteral("insert into jf (ht_bh, szfs, fy) values (1, 1, :fy)"),
                        {{"fy", fee}});
                QFAIL(qPrintable(QStringLiteral("kept %1").arg(fee.toString())));
            } catch (const RemoteError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("“fy”")), qPrintable(e.message()));
            }
        }
        QCOMPARE(c->query(count).rows.value(0).value(0).toLongLong(), before);
    }

    // One parameter bound into two columns is bound once: where the columns would keep
    // different numbers of it, the statement is refused rather than kept otherwise on one
    // backend; where they keep the same, both take it.
    void oneValueInTwoColumns_data() { addBackendRows(); }
    void oneValueInTwoColumns()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const QString both = QStringLiteral("update gs_tz set clyf=:v, tzzf=:v");
        try {
            c->exec(both, {{"v", QVariant::fromValue(*Decimal::parse(u"1.23456789"))}});
            QFAIL("kept one value as two numbers");
        } catch (const RemoteError &e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("参数 :v 同时写入“clyf”和“tzzf”，两列保存的数值不同，没有保存"));
        }
        c->exec(QStringLiteral("update gs_tz set clyf=:v, jsfs=:v"),
                {{"v", QVariant::fromValue(*Decimal::parse(u"7.00"))}});
        c->exec(both, {{"v", QVariant::fromValue(*Decimal::parse(u"1.25"))}});
        const ResultSet r = c->query(QStringLiteral("select clyf, jsfs, tzzf from gs_tz"));
        QCOMPARE(r.rows.value(0).value(0).value<Decimal>(), *Decimal::parse(u"1.25"));
        QCOMPARE(r.rows.value(0).value(1).toLongLong(), 7);
        QCOMPARE(r.rows.value(0).value(2).value<Decimal>(), *Decimal::parse(u"1.25"));
    }
};

QINTRA_TEST(TestWireNumbers)
#include "tst_wirenumbers.moc"
