/*
 * Tests that a field's Figure kind alone decides three things: its display text, the number a
 * footer totals for it (shownNumber), and the pattern handed to printouts and spreadsheets
 * (figureformat::patternOf and Field::shownFormat). It covers Decimal, Integer, Float, Date and
 * DateTime fields. KindField builds a one-row MemTable whose only field carries the kind and waits
 * in insert state. Each test sets a value and compares texts; where a kind is set, a display
 * format set on the field afterwards must not change its text.
 */
#include "field.h"
#include "figureformat.h"
#include "memtable.h"
#include "testregistry.h"

#include <QTest>

// Lets Figure and FieldType travel in QTest data columns inside QVariant.
Q_DECLARE_METATYPE(Figure)
Q_DECLARE_METATYPE(FieldType)

// Named: the build joins test files into one unit.
namespace figurekinds
{

// A field of one kind in a table of one row, as a window's column declares it.
struct KindField {
    // The kind is set while the field is being added, before open and append, so the field is
    // declared with it from the start.
    KindField(Figure kind, FieldType type, int scale)
    {
        field = table.addDataField(QStringLiteral("v"), type, scale);
        field->setFigure(kind);
        table.open();
        table.append();
    }
    MemTable table;
    Field *field = nullptr;
};

} // namespace figurekinds

// The kind of a figure alone gives its text: money to the fen and grouped; quantities, prices,
// weights, counts and days every place they hold (up to eight), grouped; a day as yyyy-MM-dd.
class TestFigureKinds : public QObject
{
    Q_OBJECT

private slots:
    void kindGivesTheText_data()
    {
        QTest::addColumn<Figure>("kind");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // the number a footer adds for it
        const auto row = [](const char *name, Figure kind, FieldType type, int scale,
                            const char *value, const char *text, const char *shown) {
            QTest::newRow(name) << kind << type << scale << QString::fromUtf8(value)
                                << QString::fromUtf8(text) << QString::fromLatin1(shown);
        };
        using F = Figure;
        using T = FieldType;
        // The text is rounded to the fen and grouped; the shown number is the same rounded value
        // without grouping.
        row("money grouped to the fen", F::Money, T::Decimal, 4, "8717.6104", "8,717.61",
            "8717.61");
        // A tie at the third place goes to the even 2.
        row("money tie to even", F::Money, T::Decimal, 4, "0.125", "0.12", "0.12");
        // shown is compared after normalized(), so a whole amount loses its trailing zeros there.
        row("money of the money type", F::Money, T::Money, 0, "-1200", "-1,200.00", "-1200");
        row("quantity of five places", F::Quantity, T::Decimal, 4, "379.87655", "379.87655",
            "379.87655");
        row("whole quantity grouped", F::Quantity, T::Decimal, 4, "2920", "2,920", "2920");
        row("quantity of pieces by a factor", F::Quantity, T::Decimal, 11, "618.518505",
            "618.518505", "618.518505");
        row("quantity below zero", F::Quantity, T::Decimal, 4, "-1460", "-1,460", "-1460");
        row("quantity of a whole field", F::Quantity, T::Integer, 0, "1200", "1,200", "1200");
        row("price of seven places", F::Price, T::Decimal, 7, "0.0123456", "0.0123456",
            "0.0123456");
        row("price of one place", F::Price, T::Decimal, 7, "0.1", "0.1", "0.1");
        row("price nought", F::Price, T::Decimal, 7, "0", "0", "0");
        row("price in a float", F::Price, T::Float, 0, "0.0123456", "0.0123456", "0.0123456");
        row("weight of five places", F::Weight, T::Decimal, 18, "-5.15307", "-5.15307", "-5.15307");
        row("weight of seven places", F::Weight, T::Decimal, 18, "0.7597531", "0.7597531",
            "0.7597531");
        // Nine places are cut to eight; the tie at the ninth goes to the even 2.
        row("weight beyond eight places", F::Weight, T::Decimal, 18, "0.569814825", "0.56981482",
            "0.56981482");
        row("weight in the thousands", F::Weight, T::Decimal, 18, "12345.6789", "12,345.6789",
            "12345.6789");
        row("count", F::Count, T::Integer, 0, "1234", "1,234", "1234");
        row("days", F::Days, T::Integer, 0, "31", "31", "31");
        // Without a kind the field keeps its general text, ungrouped.
        row("no kind: its general text", F::None, T::Decimal, 4, "2920.5", "2920.5", "2920.5");
    }
    void kindGivesTheText()
    {
        QFETCH(Figure, kind);
        QFETCH(FieldType, type);
        QFETCH(int, scale);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        figurekinds::KindField f(kind, type, scale);
        const Decimal number = *Decimal::parse(value);
        // A Float field takes the value as a double; every other type takes the exact decimal.
        if (type == FieldType::Float)
            f.field->setFloat(number.toDouble());
        else
            f.field->setDecimal(number);
        QCOMPARE(f.field->displayText(), text);
        // normalized() drops trailing zeros, so shown needs only the significant digits.
        QCOMPARE(f.field->shownNumber(f.field->asDecimal()).normalized().toString(), shown);
        // A format given to the field does not stand against its kind.
        if (kind != Figure::None) {
            // This pattern would give 2920.00 for a whole quantity; the kind's text must win over
            // it.
            f.field->setDisplayFormat(QStringLiteral("0.00##"));
            QCOMPARE(f.field->displayText(), text);
        }
    }

    // What a window hands its printout and spreadsheet with each field: the kind's pattern.
    void kindGivesThePattern_data()
    {
        QTest::addColumn<Figure>("kind");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("money") << Figure::Money << FieldType::Decimal << "#,##0.00";
        QTest::newRow("quantity") << Figure::Quantity << FieldType::Decimal << "#,##0.########";
        QTest::newRow("price") << Figure::Price << FieldType::Float << "#,##0.########";
        QTest::newRow("weight") << Figure::Weight << FieldType::Decimal << "#,##0.########";
        QTest::newRow("count") << Figure::Count << FieldType::Integer << "#,##0.########";
        QTest::newRow("days") << Figure::Days << FieldType::Integer << "#,##0.########";
        QTest::newRow("day") << Figure::Date << FieldType::Date << "yyyy-MM-dd";
        // A DateTime field of the Date kind gets no pattern, so its time is not cut away.
        QTest::newRow("moment keeps its time") << Figure::Date << FieldType::DateTime << "";
        QTest::newRow("no figure") << Figure::None << FieldType::Decimal << "";
    }
    void kindGivesThePattern()
    {
        QFETCH(Figure, kind);
        QFETCH(FieldType, type);
        QFETCH(QString, pattern);
        QCOMPARE(figureformat::patternOf(kind, type), pattern);
        // The field must report the same pattern that patternOf gives for its kind and type.
        figurekinds::KindField f(kind, type, 4);
        QCOMPARE(f.field->shownFormat(), pattern);
    }

    void dayAndMoment()
    {
        figurekinds::KindField day(Figure::Date, FieldType::Date, 0);
        // A day field of the Date kind ignores this format and shows yyyy-MM-dd.
        day.field->setDisplayFormat(QStringLiteral("yy/mm/dd"));
        day.field->setDate(QDate(2024, 7, 1));
        QCOMPARE(day.field->displayText(), QStringLiteral("2024-07-01"));
        figurekinds::KindField moment(Figure::Date, FieldType::DateTime, 0);
        // A date-time field of the Date kind shows the date and the time, with seconds.
        moment.field->setDateTime(QDateTime(QDate(2024, 7, 1), QTime(9, 30)));
        QCOMPARE(moment.field->displayText(), QStringLiteral("2024-07-01 09:30:00"));
    }
};

QINTRA_TEST(TestFigureKinds)
#include "tst_figurekinds.moc"
