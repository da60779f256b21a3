/*
 * Checks the ledger-style rendering of money columns. Decimal values and footer texts become a
 * digit string with two implied decimal places. Boxes lays that string into fixed-width boxes
 * counted from the cell's right edge, and LineColor, HeadingLabel and DrawDigits paint the
 * separators, place labels and glyphs. The grid's choice of money columns and the TCurrencyView
 * settings, with their change notifications and Assign, are checked last.
 */
#include "decimal.h"
#include "digitview.h"
#include "grid.h"
#include "memtable.h"
#include "testregistry.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class TestGridDigitView : public QObject
{
    Q_OBJECT

private slots:
    void digitsDropThePoint_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("digits");
        // Digits keeps the sign and two decimals and pads to at least three digits, so 0 gives 000
        // and -0.5 gives -050. A half cent goes to the even cent: 0.005 gives 000 but 0.015 gives
        // 002. A null value gives an empty string.
        const struct {
            const char *value, *digits;
        } rows[] = {
            {"1234.5", "123450"}, {"1234.56", "123456"}, {"-8", "-800"},   {"-0.5", "-050"},
            {"0", "000"},         {"0.005", "000"},      {"0.015", "002"}, {nullptr, ""},
        };
        for (const auto &r : rows)
            QTest::addRow("%s", r.value ? r.value : "null")
                << (r.value ? QString::fromLatin1(r.value) : QString())
                << QString::fromLatin1(r.digits);
    }
    void digitsDropThePoint()
    {
        QFETCH(QString, value);
        QFETCH(QString, digits);
        const std::optional<Decimal> v = value.isNull() ? std::nullopt : Decimal::parse(value);
        QCOMPARE(digitview::Digits(v), digits);
    }

    void footerTextsBecomeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // FooterNumber drops the currency sign and group separators and keeps the minus, so
        // "-¥8.00" reaches Digits as -8. "113.7346" is rounded to 113.73, giving 11373, and text
        // with no number gives an empty string.
        QTest::newRow("currency") << QStringLiteral("¥1,234.50") << QStringLiteral("123450");
        QTest::newRow("negative currency") << QStringLiteral("-¥8.00") << QStringLiteral("-800");
        QTest::newRow("grouped") << QStringLiteral("12,345,678.9") << QStringLiteral("1234567890");
        QTest::newRow("plain") << QStringLiteral("113.7346") << QStringLiteral("11373");
        QTest::newRow("static text") << QStringLiteral("合计：") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void footerTextsBecomeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(digitview::Digits(digitview::FooterNumber(text)), digits);
    }

    void boxesRunFromTheRight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shown"); // box 0 first, '.' for an empty box
        // The box count follows the width, not the digits, because each 9 px box must start right
        // of the cell's left edge. So 100 px holds (100 - 1) / 9 = 11 boxes, 45 px holds 4 and 9
        // px none. Digits fill from box 0 at the right, and those beyond the last box are dropped
        // from the left.
        QTest::newRow("1234.56") << 100 << QStringLiteral("123456")
                                 << QStringLiteral("654321.....");
        QTest::newRow("60 px gives 6 boxes") << 60 << QStringLiteral("123") << "321...";
        QTest::newRow("leading digits lost")
            << 60 << QStringLiteral("12345678") << QStringLiteral("876543");
        QTest::newRow("-0.5") << 45 << QStringLiteral("-050") << QStringLiteral("050-");
        QTest::newRow("too narrow for one") << 9 << QStringLiteral("1") << QString();
    }
    void boxesRunFromTheRight()
    {
        QFETCH(int, width);
        QFETCH(QString, digits);
        QFETCH(QString, shown);
        const QRect cell(10, 0, width, 18);
        const QList<digitview::Box> boxes = digitview::Boxes(cell, digits, 9);
        QString got;
        for (const digitview::Box &box : boxes) {
            got += box.digit.isNull() ? QChar(u'.') : box.digit;
            // Box i ends at the cell's right edge minus i digit widths; the + 1 is there because
            // QRect::right() is inclusive.
            QCOMPARE(box.rect.right() + 1, cell.x() + width - box.index * 9);
            QVERIFY(box.rect.left() > cell.left());
        }
        QCOMPARE(got, shown);
    }

    void linesAndLabelsByPlace()
    {
        TCurrencyView view;
        const QString labels = QStringLiteral("分角元十百千万十百千万亿十百千万");
        for (int i = 0; i < 18; ++i) {
            const QColor expected = i == 1       ? QColor(Qt::red)
                                    : i % 3 == 1 ? QColor(0x80, 0x80, 0x80)
                                                 : QColor(0xC0, 0xC0, 0xC0);
            QCOMPARE(digitview::LineColor(i, view), expected);
            QCOMPARE(digitview::HeadingLabel(i), i < 16 ? QString(labels.at(i)) : QString());
        }
        view.SetIntegerSeparateColor(Qt::blue);
        QCOMPARE(digitview::LineColor(1, view), QColor(Qt::blue));
    }

    // 1234.56: a red line between 4 and 5, grey lines left of the hundreds and
    // the hundred-thousands, silver elsewhere, digits only in the six right boxes.
    void aDrawnCellCarriesTheLedgerLines()
    {
        // 90 px at 9 px a digit gives nine boxes, six of them filled.
        QImage image(90, 18, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCurrencyView view;
        {
            QPainter painter(&image);
            digitview::DrawDigits(painter, image.rect(), QStringLiteral("123456"), view, QFont(),
                                  Qt::black);
        }
        const int right = 90;
        // Reads the column just left of a box, where its separator is drawn.
        auto lineAt = [&](int box) { return image.pixelColor(right - (box + 1) * 9, 1); };
        QCOMPARE(lineAt(1), QColor(Qt::red));
        QCOMPARE(lineAt(4), QColor(0x80, 0x80, 0x80));
        QCOMPARE(lineAt(7), QColor(0x80, 0x80, 0x80));
        QCOMPARE(lineAt(0), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(lineAt(5), QColor(0xC0, 0xC0, 0xC0));
        // The scan skips the box's own separator column and stops before the next one, so only
        // glyph pixels can count as ink.
        auto inked = [&](int box) {
            for (int x = right - (box + 1) * 9 + 1; x < right - box * 9; ++x)
                for (int y = 0; y < 18; ++y)
                    if (image.pixelColor(x, y).lightness() < 128)
                        return true;
            return false;
        };
        for (int box = 0; box < 6; ++box)
            QVERIFY2(inked(box), qPrintable(QString::number(box)));
        for (int box = 6; box < 9; ++box)
            QVERIFY(!inked(box));
    }

    void moneyColumnsAreCurrencyFields()
    {
        // Money fields always count. Decimal and Float fields count only when flagged as currency,
        // and an Integer field never does.
        MemTable table;
        table.addDataField(QStringLiteral("je"), FieldType::Money);
        table.addDataField(QStringLiteral("dj"), FieldType::Decimal, 7)->setCurrency(true);
        table.addDataField(QStringLiteral("f"), FieldType::Float)->setCurrency(true);
        table.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
        table.addDataField(QStringLiteral("n"), FieldType::Integer)->setCurrency(true);
        table.open();
        TQLDBGrid grid;
        grid.SetDataSet(&table);
        const bool money[] = {true, true, true, false, false};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(grid.IsMoneyColumn(c), money[c]);
        grid.Columns()[0]->SetVisible(false);
        QVERIFY(!grid.IsMoneyColumn(0));
    }

    void settingsChangeTheTitleOrRepaint()
    {
        TCurrencyView view;
        QList<bool> changes;
        // The handler gets true when a change needs a new layout and false when a repaint is
        // enough.
        view.SetChangeHandler([&](bool layout) { changes.append(layout); });
        view.SetCurrencyTitle(true);
        view.SetDigitWidth(8);
        view.SetTitleLines(true);
        // Repeating the same width is no change, so four setter calls give three notifications.
        view.SetDigitWidth(8);
        QCOMPARE(changes, (QList<bool>{true, false, false}));
        TCurrencyView copy;
        copy.Assign(view);
        QVERIFY(copy.CurrencyTitle());
        QCOMPARE(copy.DigitWidth(), 8);
        QVERIFY(copy.TitleLines());
        QCOMPARE(copy.DigitAlignment(), Qt::AlignHCenter);
    }
};

QINTRA_TEST(TestGridDigitView)
#include "tst_griddigitview.moc"
