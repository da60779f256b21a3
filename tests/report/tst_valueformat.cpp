/*
 * Checks the amount-in-capitals conversion and ValueFormat with data-driven QTest rows.
 * capitalAmount feeds decimal text through Decimal::parse into ::capitalAmount. apply parses each
 * pattern with ValueFormat::parse and formats a QVariant of several kinds: Decimal, double,
 * integer, text, date, date time, null and bool. refused expects parsing to fail and the error to
 * quote the pattern.
 */
#include "capitalamount.h"
#include "testregistry.h"
#include "valueformat.h"

#include <QDate>
#include <QTest>

namespace
{

// Wraps a parsed Decimal in a QVariant so apply rows can test Decimal values beside doubles and
// integers. The literal must be a valid decimal, because the parse result is dereferenced without
// a check.
QVariant decimal(const char *text)
{
    return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text)));
}

} // namespace

class TestValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void capitalAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // Inner zeros are written once per gap as 零 (10010000 gives 壹仟零壹万元整). Rounding to fen ties
        // to even: 0.075 goes up to 0.08 because 7 is odd, 0.085 stays at 0.08. 3.004 drops to
        // 3.00 and reads as whole yuan with 整.
        const std::pair<const char *, const char16_t *> rows[] = {
            {"0", u"零元整"},
            {"0.05", u"伍分"},
            {"0.5", u"伍角整"},
            {"1", u"壹元整"},
            {"10", u"壹拾元整"},
            {"10.07", u"壹拾元零柒分"},
            {"105.6", u"壹佰零伍元陆角整"},
            {"1005.60", u"壹仟零伍元陆角整"},
            {"1234.56", u"壹仟贰佰叁拾肆元伍角陆分"},
            {"1680.32", u"壹仟陆佰捌拾元叁角贰分"},
            {"20000.5", u"贰万元伍角整"},
            {"100000", u"壹拾万元整"},
            {"1000100", u"壹佰万零壹佰元整"},
            {"10010000", u"壹仟零壹万元整"},
            {"100000001", u"壹亿零壹元整"},
            {"-12.3", u"负壹拾贰元叁角整"},
            {"0.075", u"捌分"}, // ties to even
            {"0.085", u"捌分"},
            {"3.004", u"叁元整"},
        };
        // Each row is named by its amount text, so a failure report shows the input.
        for (const auto &[amount, words] : rows)
            QTest::newRow(amount) << QString::fromLatin1(amount) << QString::fromUtf16(words);
    }
    void capitalAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(::capitalAmount(*Decimal::parse(amount)), words);
    }

    void apply_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouping") << "#,##0.00" << decimal("1234567.891") << "1,234,567.89";
        // Ties go to the even last digit, as with the capital amounts: 2.675 rounds up to 2.68
        // because 7 is odd, and 2.665 rounds down to 2.66 because 6 is already even.
        QTest::newRow("half even up") << "0.00" << decimal("2.675") << "2.68";
        QTest::newRow("half even down") << "0.00" << decimal("2.665") << "2.66";
        QTest::newRow("optional decimals") << "0.###" << QVariant(1.5) << "1.5";
        // -0.4 rounds to 0 under "0" and must print without a minus sign.
        QTest::newRow("no minus zero") << "0" << decimal("-0.4") << "0";
        QTest::newRow("negative") << "#,##0.00" << QVariant(qint64(-1234)) << "-1,234.00";
        QTest::newRow("negative section") << "0.00;(0.00)" << QVariant(-5) << "(5.00)";
        // The three sections cover positive, negative and zero values, and an empty third section
        // prints zero as nothing.
        QTest::newRow("blank zero") << "0.00;-0.00;" << QVariant(0.0) << "";
        QTest::newRow("prefix") << "¥#,##0.00" << QVariant(qint64(12)) << "¥12.00";
        QTest::newRow("suffix on text") << "0.00元" << QVariant(QStringLiteral("3.5")) << "3.50元";
        QTest::newRow("percent") << "0.0%" << decimal("0.125") << "12.5%";
        QTest::newRow("no integer digit") << "#.##" << decimal("0.5") << ".5";
        QTest::newRow("capital") << "capital" << QVariant(QStringLiteral("1005.6"))
                                 << "壹仟零伍元陆角整";
        // Text that is not a number passes through the capital pattern unchanged.
        QTest::newRow("capital of text") << "capital" << QVariant(QStringLiteral("无")) << "无";
        QTest::newRow("date") << "yyyy年M月d日" << QVariant(QDate(2012, 3, 5)) << "2012年3月5日";
        QTest::newRow("date text")
            << "yyyy/MM/dd" << QVariant(QStringLiteral("2012-03-05")) << "2012/03/05";
        QTest::newRow("plain decimal") << "" << decimal("12.5000") << "12.5";
        // As a double, 0.1 + 0.2 is not exactly 0.3, so the plain format must round it to the
        // short form.
        QTest::newRow("plain double") << "" << QVariant(0.1 + 0.2) << "0.3";
        // A date time at midnight prints as a date only, while the next row, at 08:30, keeps its
        // time.
        QTest::newRow("plain date time")
            << "" << QVariant(QDateTime(QDate(2012, 3, 5), QTime(0, 0))) << "2012-03-05";
        QTest::newRow("plain time")
            << "" << QVariant(QDateTime(QDate(2012, 3, 5), QTime(8, 30))) << "2012-03-05 08:30:00";
        QTest::newRow("plain null") << "" << QVariant() << "";
        QTest::newRow("plain bool") << "" << QVariant(true) << "是";
    }
    void apply()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        const auto format = ValueFormat::parse(pattern);
        QVERIFY(format);
        QCOMPARE(format->apply(value), text);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("four sections") << "0;0;0;0";
        QTest::newRow("digits apart") << "0 0";
        QTest::newRow("second point") << "0.0.0";
        QTest::newRow("no digits first") << "元;0";
    }
    void refused()
    {
        QFETCH(QString, pattern);
        QString error;
        // Each pattern must be refused, and its error text must quote either its first section or
        // the whole pattern.
        QVERIFY(!ValueFormat::parse(pattern, &error));
        QVERIFY(error.contains(pattern.section(u';', 0, 0)) || error.contains(pattern));
    }
};

QINTRA_TEST(TestValueFormat)
#include "tst_valueformat.moc"
