#include "capitalamount.h"
#include "datasetsource.h"
#include "field.h"
#include "memtable.h"
#include "reportbuilder.h"
#include "templatereader.h"
#include "testregistry.h"

#include <QTest>

// Where a report's data sets come from: rows built in memory, and a window's data set.
class TestReportSource : public QObject
{
    Q_OBJECT

private slots:
    // A text field of a fixed size keeps as many whole characters as its GBK bytes hold.
    void textLimitInGbkBytes_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("between characters") << 4 << QStringLiteral("钢管");
        QTest::newRow("inside a character") << 3 << QStringLiteral("钢");
        QTest::newRow("mixed") << 7 << QStringLiteral("钢管48");
        QTest::newRow("unlimited") << 0 << QStringLiteral("钢管48×3.5");
    }
    void textLimitInGbkBytes()
    {
        QFETCH(int, limit);
        QFETCH(QString, kept);
        MemoryDataSource source({QStringLiteral("clmc"), QStringLiteral("sl")});
        source.setTextLimit(QStringLiteral("CLMC"), limit);
        source.appendRow({QStringLiteral("钢管48×3.5"), qint64(12)});
        QCOMPARE(source.value(0, 0).toString(), kept);
        QCOMPARE(source.value(0, 1).toLongLong(), 12);
    }

    // A window's data set becomes a report's data set as the window shows it.
    void shownRecordsWithEveryField()
    {
        MemTable lines;
        lines.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
        lines.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
        lines.addDataField(QStringLiteral("fy"), FieldType::Money);
        lines.addDataField(QStringLiteral("rq"), FieldType::Date);
        Field *weight = lines.addCalculatedField(QStringLiteral("zl"), FieldType::Decimal, 4);
        lines.events().calcFields.add([&lines, weight](DataSet &) {
            weight->setValue(QVariant::fromValue(
                lines.findField(QStringLiteral("sl"))->asDecimal() * Decimal(2)));
        });
        lines.open();
        const QDate day(2012, 3, 5);
        lines.appendRecord(
            {QStringLiteral("钢管"), QStringLiteral("1.5"), QStringLiteral("10.25"), day});
        lines.appendRecord({QStringLiteral("扣件"), QStringLiteral("2"), QVariant(), day});
        lines.appendRecord({QStringLiteral("顶托"), QStringLiteral("3"), QStringLiteral("1"), day});
        lines.setFilterHandler([](DataSet &set) {
            return set.findField(QStringLiteral("clmc"))->asString() != QStringLiteral("扣件");
        });
        lines.setFiltered(true);
        lines.first();

        const auto source = reportSourceOf(lines);
        QCOMPARE(source->fieldNames(), (QStringList{"clmc", "sl", "fy", "rq", "zl"}));
        QCOMPARE(source->rowCount(), 2);
        QCOMPARE(source->value(1, 0).toString(), QStringLiteral("顶托"));
        QCOMPARE(source->value(0, 3).toDate(), day);
        QCOMPARE(source->value(1, 4).value<Decimal>(), Decimal(6));
        QCOMPARE(lines.recNo(), 0); // the window's current record stays

        ReportData data;
        data.addDataSet(QStringLiteral("明细"), source);
        const auto report = templatereader::read(
            "qintra-report 1\ncolumns 60\nband summary\nrow\n"
            "cell text=\"[sum(明细.fy)|0.00] [sum(明细.zl)] [count(明细)]\"\nend\n",
            nullptr);
        const PreparedReport prepared = ReportBuilder(*report, data).build();
        QCOMPARE(prepared.pages.first().rows.first().cells.first().text,
                 QStringLiteral("11.25 9 2"));
    }

    // Each field keeps the kind of figure its column declares, a computed one too; a field
    // declaring none stays without, as does a name the rows do not have.
    void kindsAsTheColumnsDeclareThem()
    {
        MemTable lines;
        lines.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
        lines.addDataField(QStringLiteral("fy"), FieldType::Money)->setFigure(Figure::Money);
        lines.addCalculatedField(QStringLiteral("zl"), FieldType::Decimal, 4)
            ->setFigure(Figure::Weight);
        lines.open();
        const auto source = reportSourceOf(lines);
        QCOMPARE(source->fieldFigure(source->fieldIndex(QStringLiteral("clmc"))), Figure::None);
        QCOMPARE(source->fieldFigure(source->fieldIndex(QStringLiteral("FY"))), Figure::Money);
        QCOMPARE(source->fieldFigure(source->fieldIndex(QStringLiteral("zl"))), Figure::Weight);
        QCOMPARE(source->fieldFigure(source->fieldIndex(QStringLiteral("sl"))), Figure::None);
    }

    // A figure prints as its window shows it, the template's own digits giving way to the
    // window's format (or to the general text of a figure the window gives no format); what
    // the template writes around the figure, capital numerals and a date pattern stay the
    // template's.
    void figuresAsTheWindowShowsThem_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("windowFormat");
        QTest::addColumn<QString>("printed");
        const QString money = QStringLiteral("#,##0.00");
        QTest::newRow("no format of its own") << "[明细.fy]" << money << "-3,699,297.81";
        QTest::newRow("template's digits") << "[fy|0.00]" << money << "-3,699,297.81";
        QTest::newRow("a sum") << "合计：[sum(明细.fy)|0.00]" << money << "合计：-7,398,595.62";
        QTest::newRow("a quantity's places") << "[fy|0.00]"
                                             << "0.####"
                                             << "-3699297.8149";
        QTest::newRow("unit in the pattern") << "[fy|0.00元]" << money << "-3699297.81元";
        QTest::newRow("capital numerals")
            << "[fy|capital]" << money << capitalAmount(Decimal::fromUnits(-36992978149, 4));
        QTest::newRow("no format on screen") << "[fy|0.0]" << QString() << "-3699297.8";
    }
    void figuresAsTheWindowShowsThem()
    {
        QFETCH(QString, cell);
        QFETCH(QString, windowFormat);
        QFETCH(QString, printed);
        MemTable lines;
        lines.addDataField(QStringLiteral("fy"), FieldType::Decimal, 4)
            ->setDisplayFormat(windowFormat);
        lines.open();
        for (int i = 0; i < 2; ++i)
            lines.appendRecord({QVariant::fromValue(Decimal::fromUnits(-36992978149, 4))});
        ReportData data;
        data.addDataSet(QStringLiteral("明细"), reportSourceOf(lines));
        const auto report = templatereader::read(
            QStringLiteral("qintra-report 1\ncolumns 90\nband %1\nrow\ncell text=\"%2\"\nend\n")
                .arg(cell.contains(u'(') ? QStringLiteral("summary")
                                         : QStringLiteral("detail data=明细"),
                     cell)
                .toUtf8(),
            nullptr);
        QVERIFY(report);
        const PreparedReport prepared = ReportBuilder(*report, data).build();
        QCOMPARE(prepared.pages.first().rows.first().cells.first().text, printed);
    }

    // Rows a window builds for its printout apart from what it shows (its result in another
    // order, an engine's own table) print each figure as the window's field of the same name
    // shows it, in the printout and in its spreadsheet: a quantity every place it holds,
    // grouped, whatever digits the template writes; a zero the template leaves blank stays
    // blank. A field the window shows as text, or does not hold, keeps the template's format.
    void builtRowsAsTheWindowShowsThem_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("sheetFormat");
        const QString sections = QStringLiteral("#,##0.####;-#,##0.####;");
        const QString quantity = QStringLiteral("#,##0.########");
        const QString blankZero = quantity + QStringLiteral(";-") + quantity + u';';
        QTest::newRow("fifth place") << "[SSL|" + sections + "]"
                                     << "-30.00005"
                                     << "-30.00005" << blankZero;
        QTest::newRow("grouped") << "[ssl|" + sections + "]"
                                 << "1770.00345"
                                 << "1,770.00345" << blankZero;
        QTest::newRow("blank zero") << "[ssl|" + sections + "]"
                                    << "0"
                                    << "" << blankZero;
        QTest::newRow("zero shown") << "[ssl|0.####]"
                                    << "0"
                                    << "0" << quantity;
        QTest::newRow("template's pattern") << "[ssl|0.######]"
                                            << "2000.005"
                                            << "2,000.005" << quantity;
        QTest::newRow("text on screen") << "[flsl|" + sections + "]"
                                        << "30.00015"
                                        << "30.0002" << sections;
        QTest::newRow("not on screen") << "[ljsl|" + sections + "]"
                                       << "30.00015"
                                       << "30.0002" << sections;
    }
    void builtRowsAsTheWindowShowsThem()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        QFETCH(QString, printed);
        QFETCH(QString, sheetFormat);
        MemTable window;
        window.addDataField(QStringLiteral("flsl"), FieldType::Text, 18);
        window.addDataField(QStringLiteral("ssl"), FieldType::Decimal, 8)
            ->setFigure(Figure::Quantity);
        window.open();
        auto rows = std::make_shared<MemoryDataSource>(
            QStringList{QStringLiteral("ljsl"), QStringLiteral("SSL"), QStringLiteral("flsl")});
        const QVariant value = QVariant::fromValue(*Decimal::parse(stored));
        rows->appendRow({value, value, value});
        showAsIn(*rows, window);
        ReportData data;
        data.addDataSet(QStringLiteral("明细"), rows);
        const auto report = templatereader::read(
            QStringLiteral("qintra-report 1\ncolumns 90\nband detail data=明细\nrow\n"
                           "cell text=\"%1\"\nend\n")
                .arg(cell)
                .toUtf8(),
            nullptr);
        QVERIFY(report);
        const PreparedReport prepared = ReportBuilder(*report, data).build();
        const PreparedCell &out = prepared.pages.first().rows.first().cells.first();
        QCOMPARE(out.text, printed);
        QCOMPARE(out.numberFormat, sheetFormat);
    }
};

QINTRA_TEST(TestReportSource)
#include "tst_datasetsource.moc"
