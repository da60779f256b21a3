/*
 * Tests Field on a one-field MemTable row. It checks how values of each FieldType are converted
 * and held when set as values or typed as text, and how null differs from zero and empty. It
 * checks how display formats render numbers and dates, and how money typed with parts of a fen is
 * rounded. It checks how bad input raises a DataSetError that names the field's caption and leaves
 * it null, and how a text field's size counts GBK bytes. OneField leaves its table in insert
 * state, so each test sets the field at once and may post to compare the stored value.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "displayformat.h"
#include "testregistry.h"

#include <QTest>

using namespace fixtures;

// Lets FieldType travel in QTest data columns inside QVariant.
Q_DECLARE_METATYPE(FieldType)

namespace
{

// A one-field table in insert state, so the field can be written at once.
struct OneField {
    // The field must be added before open, and append puts the row in insert state. The tests pass
    // scaleOrSize as the places for numeric types and as the byte length for Text.
    OneField(FieldType type, int scaleOrSize = 0)
    {
        field = table.addDataField(QStringLiteral("v"), type, scaleOrSize);
        table.open();
        table.append();
    }
    MemTable table;
    Field *field = nullptr;
};

} // namespace

class TestField : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeepTheirType_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QString>("text");

        QTest::newRow("integer") << FieldType::Integer << 0 << QVariant(42)
                                 << QVariant::fromValue(qint64(42)) << "42";
        // 2.5 into an integer field is a tie, rounded to the even 2 rather than 3.
        QTest::newRow("integer from decimal, tie to even")
            << FieldType::Integer << 0 << decimalValue("2.5") << QVariant::fromValue(qint64(2))
            << "2";
        // 0.12345 to four places is a tie between 0.1234 and 0.1235, and the even last digit wins.
        QTest::newRow("decimal rounds onto its scale, ties to even")
            << FieldType::Decimal << 4 << decimalValue("0.12345") << decimalValue("0.1234")
            << "0.1234";
        // The held value carries all four places of the scale, but the text drops trailing zeros.
        QTest::newRow("decimal keeps trailing places out of its text")
            << FieldType::Decimal << 4 << decimalValue("12.5") << decimalValue("12.5000") << "12.5";
        // Money::fromUnits counts ten-thousandths: 12.34565 ties between 123456 and 123457 units
        // and goes to the even 123456, i.e. 12.3456.
        QTest::newRow("money from decimal")
            << FieldType::Money << 0 << decimalValue("12.34565")
            << QVariant::fromValue(Money::fromUnits(123456)) << "12.3456";
        // The double 0.1+0.2 is not exactly 0.3, yet its general text is 0.3.
        QTest::newRow("float in general format")
            << FieldType::Float << 0 << QVariant(0.1 + 0.2) << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("text") << FieldType::Text << 0 << QVariant(QStringLiteral("钢管"))
                              << QVariant(QStringLiteral("钢管")) << "钢管";
        QTest::newRow("date") << FieldType::Date << 0 << QVariant(QDate(2012, 9, 5))
                              << QVariant(QDate(2012, 9, 5)) << "2012-09-05";
        QTest::newRow("date from text")
            << FieldType::Date << 0 << QVariant(QStringLiteral("2012/9/5"))
            << QVariant(QDate(2012, 9, 5)) << "2012-09-05";
        QTest::newRow("date-time")
            << FieldType::DateTime << 0 << QVariant(QDateTime(QDate(2012, 9, 5), QTime(13, 45, 10)))
            << QVariant(QDateTime(QDate(2012, 9, 5), QTime(13, 45, 10))) << "2012-09-05 13:45:10";
        // A date given to a date-time field becomes midnight, and the text then shows only the
        // date.
        QTest::newRow("date-time at midnight shows the date")
            << FieldType::DateTime << 0 << QVariant(QDate(2012, 9, 5))
            << QVariant(QDateTime(QDate(2012, 9, 5), QTime(0, 0))) << "2012-09-05";
        QTest::newRow("boolean") << FieldType::Boolean << 0 << QVariant(1) << QVariant(true)
                                 << "True";
    }

    void valuesKeepTheirType()
    {
        QFETCH(FieldType, type);
        QFETCH(int, scale);
        QFETCH(QVariant, given);
        QFETCH(QVariant, held);
        QFETCH(QString, text);
        OneField t(type, scale);
        t.field->setValue(given);
        QCOMPARE(t.field->value(), held);
        // Money shows as money, to the fen; its text keeps the places it holds.
        QCOMPARE(t.field->displayText(),
                 type == FieldType::Money
                     ? displayformat::formatNumber(t.field->asDecimal(), QStringLiteral("#,##0.00"))
                     : text);
        t.table.post();
        QCOMPARE(t.field->value(), held); // the same once stored in the column
        QCOMPARE(t.field->asString(), text);
    }

    void nullIsNeitherZeroNorEmpty_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("empty");
        QTest::newRow("integer") << FieldType::Integer << QVariant(0);
        QTest::newRow("decimal") << FieldType::Decimal << decimalValue("0");
        QTest::newRow("money") << FieldType::Money << QVariant::fromValue(Money());
        QTest::newRow("float") << FieldType::Float << QVariant(0.0);
        QTest::newRow("text") << FieldType::Text << QVariant(QString(""));
        QTest::newRow("boolean") << FieldType::Boolean << QVariant(false);
    }

    void nullIsNeitherZeroNorEmpty()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, empty);
        // Scale 2 for the numeric types; for Text the same number serves as the size, which the
        // empty text fits.
        OneField t(type, 2);
        QVERIFY(t.field->isNull());
        t.field->setValue(empty);
        QVERIFY(!t.field->isNull());
        t.table.post();
        QVERIFY(!t.field->isNull());
        // Zero, false and the empty text all read as 0 through asInteger.
        QCOMPARE(t.field->asInteger(), 0);
        t.table.edit();
        // clear makes the field null; asInteger and asString then give 0 and an empty string, so
        // only isNull tells null from zero.
        t.field->clear();
        t.table.post();
        QVERIFY(t.field->isNull());
        QVERIFY(!t.field->value().isValid());
        QCOMPARE(t.field->asInteger(), 0);
        QCOMPARE(t.field->asString(), QString());
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("two places") << "0.00"
                                    << "1234.5"
                                    << "1234.50";
        // A comma between digit placeholders turns grouping on, however many zeros stand around
        // it.
        QTest::newRow("grouped") << "0,0.00"
                                 << "1234567.891"
                                 << "1,234,567.89";
        QTest::newRow("grouped negative") << "#,##0.00"
                                          << "-1234.5"
                                          << "-1,234.50";
        QTest::newRow("literal prefix") << "合计：0,0.00"
                                        << "1234.5"
                                        << "合计：1,234.50";
        QTest::newRow("tiny amount, grouped") << "0,0.00"
                                              << "0.5"
                                              << "0.50";
        QTest::newRow("sign after prefix") << "合计：#,##0.00"
                                           << "-5"
                                           << "合计：-5.00";
        QTest::newRow("zeros before the separator only place it") << "0,0.00"
                                                                  << "5"
                                                                  << "5.00";
        QTest::newRow("zero amount, grouped") << "0,0.00"
                                              << "0"
                                              << "0.00";
        QTest::newRow("optional places") << "0.####"
                                         << "2.50"
                                         << "2.5";
        QTest::newRow("optional places, whole") << "0.####"
                                                << "3"
                                                << "3";
        QTest::newRow("nothing for zero") << "#"
                                          << "0"
                                          << "";
        QTest::newRow("tie to even down") << "0.00"
                                          << "0.125"
                                          << "0.12";
        QTest::newRow("tie to even up") << "0.00"
                                        << "0.135"
                                        << "0.14";
        // 7 is odd, so the tie at 0.075 rounds up to the even 0.08.
        QTest::newRow("tie 0.075") << "0.00"
                                   << "0.075"
                                   << "0.08";
        // The tie at 1.0005 goes to the even 1.000.
        QTest::newRow("three places") << "0.000"
                                      << "1.0005"
                                      << "1.000";
        QTest::newRow("count") << "个数：0"
                               << "12"
                               << "个数：12";
        // Sections split by semicolons give the positive, negative and zero formats; the negative
        // section shows the value without its sign.
        QTest::newRow("negative section") << "0.00;(0.00)"
                                          << "-3.5"
                                          << "(3.50)";
        QTest::newRow("zero section") << "0.00;-0.00;零"
                                      << "0"
                                      << "零";
        // A value that rounds to zero shows no minus sign.
        QTest::newRow("negative rounding to zero") << "0.00"
                                                   << "-0.001"
                                                   << "0.00";
        QTest::newRow("mixed places") << "0.0#"
                                      << "1.456"
                                      << "1.46";
        // A quoted literal is copied as it stands; 3.25 ties to the even 3.2.
        QTest::newRow("quoted literal") << "0.0\"吨\""
                                        << "3.25"
                                        << "3.2吨";
    }

    void numberFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(displayformat::formatNumber(*Decimal::parse(value), pattern), text);
        // A scale-4 field rounds what it is given, so the display check below runs only for values
        // that already fit four places.
        OneField t(FieldType::Decimal, 4);
        t.field->setDisplayFormat(pattern);
        t.field->setDecimal(*Decimal::parse(value));
        if (Decimal::parse(value)->rounded(4) == *Decimal::parse(value))
            QCOMPARE(t.field->displayText(), text);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("short date") << "yyyy-mm-dd"
                                    << "2012-09-05";
        // A slash in a date pattern shows as a dash, and yy gives two digits of the year.
        QTest::newRow("date separator") << "yy/mm/dd"
                                        << "12-09-05";
        QTest::newRow("chinese") << "yyyy年MM月dd日"
                                 << "2012年09月05日";
        QTest::newRow("time") << "yyyy-mm-dd hh:nn:ss"
                              << "2012-09-05 13:07:10";
        // mm after hh means minutes; elsewhere it means the month, and nn always means minutes.
        QTest::newRow("minutes after hours") << "hh:mm"
                                             << "13:07";
        QTest::newRow("single digits") << "m/d"
                                       << "9-5";
        QTest::newRow("quoted") << "yyyy'年'"
                                << "2012年";
    }

    void dateFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        OneField t(FieldType::DateTime);
        t.field->setDisplayFormat(pattern);
        t.field->setDateTime(QDateTime(QDate(2012, 9, 5), QTime(13, 7, 10)));
        QCOMPARE(t.field->displayText(), text);
    }

    void currencyAndBooleanTexts()
    {
        OneField money(FieldType::Money);
        // setCurrency adds the currency sign and grouping to displayText, while editText stays
        // ungrouped, without the sign and without trailing zeros.
        money.field->setCurrency(true);
        money.field->setDecimal(dec("-1234.5"));
        QCOMPARE(money.field->displayText(), QStringLiteral("¥-1,234.50"));
        QCOMPARE(money.field->editText(), QStringLiteral("-1234.5"));

        OneField flag(FieldType::Boolean);
        // The texts for true and false are split at the semicolon; typing the second one sets
        // false.
        flag.field->setBooleanTexts(QStringLiteral("是;否"));
        flag.field->setText(QStringLiteral("否"));
        QCOMPARE(flag.field->value(), QVariant(false));
        QCOMPARE(flag.field->displayText(), QStringLiteral("否"));
    }

    void editorTextIsParsed_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("held");
        QTest::newRow("grouped decimal")
            << FieldType::Decimal << "1,234.50" << decimalValue("1234.50");
        // A blank entry makes a numeric field null, while an empty entry in a text field stays an
        // empty string.
        QTest::newRow("empty decimal is null") << FieldType::Decimal << " " << QVariant();
        QTest::newRow("empty text stays text") << FieldType::Text << "" << QVariant(QString(""));
        QTest::newRow("integer") << FieldType::Integer << "12" << QVariant::fromValue(qint64(12));
        QTest::newRow("date-time") << FieldType::DateTime << "2012-09-05 8:30"
                                   << QVariant(QDateTime(QDate(2012, 9, 5), QTime(8, 30)));
        QTest::newRow("boolean") << FieldType::Boolean << "是" << QVariant(true);
        QTest::newRow("full-width digits and minus")
            << FieldType::Decimal << "－１２．５" << decimalValue("-12.50");
        // Full-width digits and separators parse like ASCII ones: 1234.5 is 12345000 units of one
        // ten-thousandth.
        QTest::newRow("full-width grouped amount")
            << FieldType::Money << "１，２３４．５"
            << QVariant::fromValue(Money::fromUnits(12345000));
        QTest::newRow("full-width date")
            << FieldType::Date << "２０２４－０１－１５" << QVariant(QDate(2024, 1, 15));
        QTest::newRow("date with slashes")
            << FieldType::Date << "2024/1/5" << QVariant(QDate(2024, 1, 5));
        QTest::newRow("date keeps only the day of a time")
            << FieldType::Date << "2024-01-15 10:30" << QVariant(QDate(2024, 1, 15));
        QTest::newRow("negative grouped")
            << FieldType::Decimal << "-12,345" << decimalValue("-12345");
    }

    void editorTextIsParsed()
    {
        QFETCH(FieldType, type);
        QFETCH(QString, text);
        QFETCH(QVariant, held);
        OneField t(type, 2);
        t.field->setText(text);
        QCOMPARE(t.field->value(), held);
    }

    // An amount is held as it shows: typed with parts of a fen, rounded once to the fen.
    void typedMoneyIsRoundedToTheFen_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held");
        QTest::newRow("three places") << FieldType::Money << "1234567.891"
                                      << "1234567.89";
        // 1234.565 is a tie between 1234.56 and 1234.57 and goes to the even 6.
        QTest::newRow("a tie to even") << FieldType::Decimal << "1,234.565"
                                       << "1234.56";
        QTest::newRow("below a tie") << FieldType::Money << "1.01499"
                                     << "1.01";
        QTest::newRow("full width") << FieldType::Money << "－１，２３４．５６７"
                                    << "-1234.57";
    }
    void typedMoneyIsRoundedToTheFen()
    {
        QFETCH(FieldType, type);
        QFETCH(QString, text);
        QFETCH(QString, held);
        // The scale of 4 would keep more places; the two places come from setting Figure::Money.
        OneField t(type, 4);
        t.field->setFigure(Figure::Money);
        t.field->setText(text);
        QCOMPARE(t.field->asDecimal(), *Decimal::parse(held));
    }

    void badValuesAreRefused_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("says");
        // says is a fragment that the error message must contain besides the caption.
        const struct {
            const char *name;
            FieldType type;
            const char *text;
            const char *says;
        } rows[] = {
            {"text into integer", FieldType::Integer, "abc", "整数"},
            {"fraction into integer", FieldType::Integer, "1.5", "整数"},
            {"bad date", FieldType::Date, "2012-13-45", "日期"},
            {"day with a third digit", FieldType::Date, "2024-1-155", "日期"},
            {"letters after a date", FieldType::Date, "2024-01-01abc", "日期"},
            {"mixed separators", FieldType::Date, "2024-01/01", "日期"},
            {"letters after a date-time", FieldType::DateTime, "2024-01-01 10:00x", "日期时间"},
            {"text into decimal", FieldType::Decimal, "1x", "小数"},
            {"commas that group nothing", FieldType::Decimal, "1,2,3", "小数"},
            {"comma in the places", FieldType::Decimal, "1.234,5", "小数"},
            {"letter into money", FieldType::Money, "a", "金额"},
            {"amount beyond the range", FieldType::Money, "1E20", "超出"},
            {"integer beyond the range", FieldType::Integer, "99999999999999999999", "整数"},
            {"text into boolean", FieldType::Boolean, "maybe", "逻辑值"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.type << QVariant(QString::fromUtf8(r.text))
                                  << QString::fromUtf8(r.says);
    }

    void badValuesAreRefused()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(QString, says);
        // Each bad value is tried through setValue and through setText, each time on a fresh
        // field.
        for (const bool typed : {false, true}) {
            OneField t(type, 2);
            t.field->setDisplayLabel(QStringLiteral("数量"));
            try {
                if (typed)
                    t.field->setText(value.toString());
                else
                    t.field->setValue(value);
                QFAIL("the value was taken");
            } catch (const DataSetError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("数量")) && e.message().contains(says),
                         qPrintable(e.message()));
            }
            // A refused value leaves the field as it was, null.
            QVERIFY(t.field->isNull());
        }
    }

    void textLimitCountsGbkBytes_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("fits");
        // The limit is 5 GBK bytes: 钢管 takes 4, a钢管 5, ab钢管 6 and 钢管扣件 8.
        QTest::newRow("Chinese within the limit") << "钢管" << true;
        QTest::newRow("exactly the limit") << "a钢管" << true;
        QTest::newRow("one character more") << "钢管扣件" << false;
        QTest::newRow("half a character more") << "ab钢管" << false;
        QTest::newRow("letters beyond the limit") << "abcdef" << false;
    }

    void textLimitCountsGbkBytes()
    {
        QFETCH(QString, given);
        QFETCH(bool, fits);
        OneField t(FieldType::Text, 5);
        t.field->setDisplayLabel(QStringLiteral("规格"));
        try {
            t.field->setString(given);
            QVERIFY(fits);
            QCOMPARE(t.field->asString(), given);
        } catch (const DataSetError &e) {
            QVERIFY2(!fits, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("规格")), qPrintable(e.message()));
            // A refused text leaves the field null.
            QVERIFY(t.field->isNull());
        }
    }

    void typedReadsConvert()
    {
        OneField t(FieldType::Decimal, 2);
        t.field->setDecimal(dec("3.5"));
        t.table.post();
        // 3.5 rounds to the even 4; as money it is 35000 ten-thousandths.
        QCOMPARE(t.field->asInteger(), 4);
        QCOMPARE(t.field->asFloat(), 3.5);
        QCOMPARE(t.field->asMoney(), Money::fromUnits(35000));
        QCOMPARE(t.field->asString(), QStringLiteral("3.5"));
        QString holder;
        QCOMPARE(t.field->textView(holder), QStringLiteral("3.5"));
    }
};

QINTRA_TEST(TestField)
#include "tst_fields.moc"
