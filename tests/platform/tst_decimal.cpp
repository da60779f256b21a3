/*
 * Tests Decimal parsing, formatting, arithmetic and rounding, the 64-bit Money type and the wire
 * encoding of decimals. Most tests are table driven. Each row holds input text and the expected
 * text, and outcome() turns a DecimalOverflow into the word "overflow" so that refusals can sit in
 * the same column as results. number() and parsed() convert text through Decimal::parse, the first
 * for rows known to be valid and the second to show a refused parse as "none".
 */
#include "decimal.h"
#include "testregistry.h"
#include "wireformat.h"

#include <QTest>
#include <functional>
#include <limits>

namespace
{

// The text a step gives, "overflow" when it throws DecimalOverflow, "none" for no number.
QString outcome(const std::function<QString()> &step)
{
    try {
        // Only DecimalOverflow is caught. Any other exception escapes and fails the test instead
        // of turning into a result string.
        return step();
    } catch (const DecimalOverflow &) {
        return QStringLiteral("overflow");
    }
}

Decimal number(const QString &text)
{
    // Dereferences the parse result without a check, so it is only used on text that the table
    // rows treat as valid numbers.
    return *Decimal::parse(text);
}

QString parsed(const QString &text)
{
    const auto d = Decimal::parse(text);
    // A failed parse gives an empty optional, shown as "none". An overflow during the parse throws
    // instead and is left for outcome() to report.
    return d ? d->toString() : QStringLiteral("none");
}

// 2^127 - 1, the largest count of units, and its neighbour.
const QString MaxUnitsText = QStringLiteral("170141183460469231731687303715884105727");
const QString BeyondUnitsText = QStringLiteral("170141183460469231731687303715884105728");
// qint64 max as Money units of one ten-thousandth, as moneyLimits builds it with fromUnits and
// prints with toString(4).
const QString MaxMoneyText = QStringLiteral("922337203685477.5807");

} // namespace

class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Rows show that parsing keeps the written scale ("12.50") and rounds beyond eighteen
        // places half to even. For example, 0.0000000000000000125 ends in 12 followed by exactly
        // 5, so it stays at 12, while any later nonzero digit pushes it to 13.
        const struct {
            const char *name;
            QString text, expected;
        } rows[] = {
            {"whole", "42", "42"},
            {"places kept", "12.50", "12.50"},
            {"sign and blanks", "  -0.5 ", "-0.5"},
            {"plus sign", "+7", "7"},
            {"point first", ".25", "0.25"},
            {"exponent", "1.5E-3", "0.0015"},
            {"exponent up", "2.5e3", "2500"},
            {"zero with a huge exponent", "0E99", "0"},
            {"beyond eighteen places ties to even", "0.0000000000000000125",
             "0.000000000000000012"},
            {"beyond eighteen places above the tie", "0.00000000000000001250001",
             "0.000000000000000013"},
            {"many places, the tie broken far away",
             "0.0000000000000000125000000000000000000000000001", "0.000000000000000013"},
            {"tiny exponent is zero", "1E-80", "0"},
            {"largest units", MaxUnitsText, MaxUnitsText},
            {"letters", "abc", "none"},
            {"trailing letters", "12abc", "none"},
            {"two points", "1.2.3", "none"},
            {"sign only", "-", "none"},
            {"empty", "", "none"},
            {"exponent without digits", "1E", "none"},
            {"whole part too large", "1234567890123456789012345678901234567890", "overflow"},
            {"exponent too large", "99999999999E30", "overflow"},
            {"exponent far too large", "1E400", "overflow"},
            {"one beyond the largest units", BeyondUnitsText, "overflow"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.text << r.expected;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { return parsed(text); }), expected);
    }

    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("general");
        // toString keeps the scale as written, and toGeneralString drops trailing zeros and keeps
        // at most 15 significant digits. For example, 1234567.891234567 has 16 digits, so its last
        // two round to 57.
        QTest::newRow("trailing zeros") << "12.5000"
                                        << "12.5000"
                                        << "12.5";
        QTest::newRow("below one") << "-0.0700"
                                   << "-0.0700"
                                   << "-0.07";
        QTest::newRow("whole") << "300"
                               << "300"
                               << "300";
        QTest::newRow("fifteen digits") << "1234567.891234567"
                                        << "1234567.891234567"
                                        << "1234567.89123457";
        QTest::newRow("many places") << "0.000000000000000001"
                                     << "0.000000000000000001"
                                     << "0.000000000000000001";
    }
    void format()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QFETCH(QString, general);
        QCOMPARE(number(text).toString(), plain);
        QCOMPARE(number(text).toGeneralString(), general);
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<char>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        const struct {
            const char *name;
            QString a;
            char op;
            QString b, expected;
        } rows[] = {
            {"add different scales", "1.5", '+', "2.25", "3.75"},
            {"add to a negative", "-1.5", '+', "0.25", "-1.25"},
            {"subtract below zero", "1", '-', "1.0001", "-0.0001"},
            {"multiply scales add", "1.5", '*', "0.25", "0.375"},
            {"multiply signs", "-3", '*', "-0.5", "1.5"},
            {"multiply beyond eighteen places rounds", "0.0000000001", '*', "0.000000015",
             "0.000000000000000002"},
            {"multiply drops trailing zeros to stay in range", "1.000000000000000000", '*',
             "100000000000000000000.000000000000000000", "100000000000000000000"},
            {"divide to four places", "10", '/', "3", "3.3333"},
            {"divide tie to even down", "0.00125", '/', "1", "0.0012"},
            {"divide tie to even up", "0.00135", '/', "1", "0.0014"},
            {"divide negative tie", "-0.00125", '/', "1", "-0.0012"},
            {"divide by zero is zero", "5", '/', "0", "0.0000"},
            {"compare across scales, less", "0.5", '<', "0.75", "true"},
            {"compare negative whole parts", "-1.5", '<', "-0.5", "true"},
            {"compare equal across scales", "2.50", '=', "2.5", "true"},
            {"compare huge with many places", MaxUnitsText, '<', "0.000000000000000001", "false"},
            {"add overflows", MaxUnitsText, '+', "1", "overflow"},
            {"subtract overflows", "-" + MaxUnitsText, '-', "1", "overflow"},
            {"widening to places overflows", MaxUnitsText, '+', "0.5", "overflow"},
            {"multiply overflows", "10000000000000000000000", '*', "100000000000000000000",
             "overflow"},
            {"multiply overflows with places", "10000000000000000000000.5", '*',
             "1000000000000000000.25", "overflow"},
            {"divide overflows", "100000000000000000000000000000000", '/', "0.0001", "overflow"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.a << r.op << r.b << r.expected;
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(char, op);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        const Decimal x = number(a), y = number(b);
        const auto result = [&]() -> QString {
            switch (op) {
            case '+':
                return (x + y).toString();
            case '-':
                return (x - y).toString();
            case '*':
                return (x * y).toString();
            case '/':
                // Division always asks for four places, so the expected quotients end at four
                // digits after the point.
                return x.divided(y, 4).toString();
            case '<':
                return x < y ? QStringLiteral("true") : QStringLiteral("false");
            default:
                return x == y ? QStringLiteral("true") : QStringLiteral("false");
            }
        };
        QCOMPARE(outcome(result), expected);
    }

    // Every scale from 0 to 17: a tie goes to the even neighbour under half to even
    // and away from zero under half up; above a tie both go away from zero.
    void roundsHalfToEvenAtEveryScale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("halfEven");
        QTest::addColumn<QString>("halfUp");
        // Worked rows: at scale 2 the head is "2.0", so "2.025" gives 2.02 half to even and 2.03
        // half up. At scale 0 the head is empty and the text is "2.5", giving 2 and 3.
        for (int scale = 0; scale < Decimal::MaxScale; ++scale) {
            const QString head = scale > 0 ? "2." + QString(scale - 1, u'0') : QString();
            const auto kept = [&](int last) { return head + QString::number(last); };
            const auto beyond = [&](int last, char next) {
                // At scale 0 kept() has no point yet, so one is added before the extra digit.
                return kept(last) + (scale > 0 ? QString() : QStringLiteral(".")) + QChar(next);
            };
            QTest::addRow("even below, scale %d", scale)
                << beyond(2, '5') << scale << kept(2) << kept(3);
            QTest::addRow("odd below, scale %d", scale)
                << beyond(3, '5') << scale << kept(4) << kept(4);
            QTest::addRow("negative tie, scale %d", scale)
                << "-" + beyond(2, '5') << scale << "-" + kept(2) << "-" + kept(3);
            QTest::addRow("above the tie, scale %d", scale)
                << beyond(2, '6') << scale << kept(3) << kept(3);
            QTest::addRow("below the tie, scale %d", scale)
                << beyond(3, '4') << scale << kept(3) << kept(3);
        }
    }
    void roundsHalfToEvenAtEveryScale()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(QString, halfEven);
        QFETCH(QString, halfUp);
        QCOMPARE(number(text).rounded(scale).toString(), halfEven);
        QCOMPARE(number(text).roundedHalfUp(scale).toString(), halfUp);
    }

    void moneyLimits_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("largest amount") << "max" << MaxMoneyText;
        QTest::newRow("add beyond the largest") << "max+0.0001"
                                                << "overflow";
        QTest::newRow("subtract below the smallest") << "-max-0.0002"
                                                     << "overflow";
        QTest::newRow("negate the smallest") << "-min"
                                             << "overflow";
        QTest::newRow("decimal beyond 64 bits") << "fromDecimal 922337203685477.5808"
                                                << "overflow";
        QTest::newRow("decimal rounds into range")
            << "fromDecimal 922337203685477.58074" << MaxMoneyText;
        QTest::newRow("fen rounding of a tie") << "fen 0.0750"
                                               << "0.0800";
        QTest::newRow("fen rounding of the other tie") << "fen 0.0850"
                                                       << "0.0800";
    }
    void moneyLimits()
    {
        QFETCH(QString, step);
        QFETCH(QString, expected);
        // Money stores qint64 units of 0.0001, so min cannot be negated: its magnitude is one unit
        // larger than max.
        const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
        const Money min = Money::fromUnits(std::numeric_limits<qint64>::min());
        const Money tenThousandth = Money::fromUnits(1);
        const auto run = [&]() -> QString {
            if (step == u"max")
                return max.toString(4);
            if (step == u"max+0.0001")
                return (max + tenThousandth).toString(4);
            if (step == u"-max-0.0002")
                return (-max - tenThousandth - tenThousandth).toString(4);
            if (step == u"-min")
                return (-min).toString(4);
            // Rows other than the four fixed ones carry a number after a space. It is passed to
            // fromDecimal, and rows not starting with fromDecimal are also rounded to fen.
            const QString argument = step.section(u' ', 1);
            if (step.startsWith(u"fromDecimal"))
                return Money::fromDecimal(number(argument)).toString(4);
            // roundedToFen rounds to two places half to even: 0.0750 goes up to 0.08 because 7 is
            // odd, and 0.0850 stays at 0.08 because 8 is even.
            return Money::fromDecimal(number(argument)).roundedToFen().toString(4);
        };
        QCOMPARE(outcome(run), expected);
    }

    // A value that cannot travel to the server is refused, not sent wrapped.
    void wireCarriesOnlyWhatFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The digits must fit a 64-bit count. Eight places would need 12345678901212345679, above
        // qint64 max, so seven places are kept and the last one is rounded.
        QTest::newRow("places dropped to fit") << "123456789012.123456789"
                                               << "123456789012.1234568";
        QTest::newRow("whole number beyond 64 bits") << "100000000000000000000"
                                                     << "overflow";
    }
    void wireCarriesOnlyWhatFits()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto roundTrip = [&] {
            const QCborValue wire = wire::encodeValue(QVariant::fromValue(number(text)));
            return wire::decodeValue(wire).value<Decimal>().toString();
        };
        QCOMPARE(outcome(roundTrip), expected);
    }

    void fromDoubleOutOfRangeIsRefused()
    {
        // A double far beyond the Decimal range throws. With an explicit scale of 4, 0.1 + 0.2
        // prints as 0.3.
        QCOMPARE(outcome([] { return Decimal::fromDouble(1e300).toString(); }),
                 QStringLiteral("overflow"));
        QCOMPARE(Decimal::fromDouble(0.1 + 0.2, 4).toString(), QStringLiteral("0.3"));
    }
};

QINTRA_TEST(TestDecimal)
#include "tst_decimal.moc"
