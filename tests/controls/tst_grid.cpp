/*
 * Tests TQLDBGrid over a MemTable: model consistency, footers, column widths, row and footer
 * layout, colours, keyboard moves, the in-place editor, column controls, frozen columns and
 * deferred loading. The Lines fixture builds a four-field table whose rows cycle through five
 * amounts and shows it in a grid in an active window. The first three columns get footers. A
 * Messages interceptor records every text and answers with answer; the destructor removes it.
 * press and type send keys where an operator's keys would go, and checkFooters compares each
 * footer with a total walked afresh over the records.
 */
#include "columneditor.h"
#include "columnmeasure.h"
#include "cutfigures.h"
#include "dataset.h"
#include "dataseterror.h"
#include "decimal.h"
#include "decimaltext.h"
#include "fieldvalue.h"
#include "footertext.h"
#include "grid.h"
#include "gridfit.h"
#include "gridmodel.h"
#include "gridparts.h"
#include "memtable.h"
#include "messages.h"
#include "resultset.h"
#include "screenshotfolder.h"
#include "testregistry.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

namespace
{

// A bill's lines on a window: material, quantity, amount, note; the amount
// and the quantity are summed in the footer, the material column counts.
struct Lines {
    // Rows take amounts[i % 5] for both quantity and amount; with the default three rows each
    // column adds up to 12.5 + 1.23456 + 100 = 113.73456.
    explicit Lines(int rows = 3, TQLDBGridOptionsEx extra = {})
    {
        table.addDataField(QStringLiteral("clmc"), FieldType::Text, 20);
        table.addDataField(QStringLiteral("sl"), FieldType::Decimal, 5);
        // The currency flag makes the amount's sum footer carry a ¥ sign, as ¥113.73 for three
        // rows.
        table.addDataField(QStringLiteral("je"), FieldType::Money)->setCurrency(true);
        table.addDataField(QStringLiteral("bz"), FieldType::Text, 40);
        table.open();
        const char *amounts[] = {"12.5", "1.23456", "100", "7.25", "0.00015"};
        for (int i = 0; i < rows; ++i)
            table.appendRecord({QStringLiteral("钢管%1").arg(i), decimalValue(amounts[i % 5]),
                                decimalValue(amounts[i % 5]), QString()});
        table.first();
        auto *layout = new QVBoxLayout(&window);
        // No margins, so the grid takes the window's whole size; tests size the grid by resizing
        // the window.
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new TQLDBGrid(&window);
        layout->addWidget(grid);
        grid->SetDataSet(&table);
        grid->Columns()
            .Add(QStringLiteral("clmc"), QStringLiteral("材料名称"), 90)
            ->Footer()
            ->SetValueType(fvtCount);
        grid->Columns()
            .Add(QStringLiteral("sl"), QStringLiteral("数量"), 70)
            ->Footer()
            ->SetValueType(fvtSum);
        grid->Columns()
            .Add(QStringLiteral("je"), QStringLiteral("金额"), 80)
            ->Footer()
            ->SetValueType(fvtSum);
        grid->Columns().Add(QStringLiteral("bz"), QStringLiteral("备注"), 100);
        grid->SetFooterRowCount(1);
        // extra is OR-ed onto the grid's default options, so defaults such as dgAllowInsert stay
        // on unless a test clears them.
        grid->SetOptionsEx(grid->OptionsEx() | extra);
        window.resize(520, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        // The interceptor captures this, which is why the destructor must clear it before the
        // fixture goes away.
        Messages::setInterceptor([this](const Messages::Shown &shown) {
            asked.append(shown.text);
            return answer;
        });
    }
    ~Lines() { Messages::setInterceptor({}); }

    // Keys go where the operator's keys would: to the focused widget.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // An open popup (a pick list or a combo's list) takes the key first, through its focused
        // child if it has one; otherwise the application's focus widget, falling back to the grid.
        QWidget *target = QApplication::activePopupWidget();
        if (target && target->focusWidget())
            target = target->focusWidget();
        if (!target)
            target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    void type(const QString &text)
    {
        // Each character is sent as its Latin-1 key code, so only Latin-1 text goes through here;
        // other text is sent with QTest::sendKeyEvent.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid,
                            c.toLatin1());
    }
    // Footer row 0 of the column at that index in the grid's collection.
    QString footer(int column) { return grid->GetFooterText(0, grid->Columns()[column]); }
    // What the footer must say: the sum walked afresh over the records, of the figures as
    // their cells show them.
    QString freshSum(const char *field)
    {
        Decimal total;
        for (int row = 0; row < table.viewRowCount(); ++row) {
            // A record still being inserted is left out: the footer must not count an unposted
            // row.
            if (table.state() == DataSetState::Insert && row == table.recNo())
                continue;
            DataSet::RecordScope reading(table, row);
            const Field *f = table.fieldByName(QLatin1String(field));
            // A record in edit counts with its old value, so the footer is expected to change only
            // when the edit is posted.
            const QVariant v = table.state() == DataSetState::Edit && row == table.recNo()
                                   ? f->oldValue()
                                   : f->value();
            // Each value is added as its cell shows it (shownNumber), so the expected total is the
            // sum of the figures visible in the column.
            if (v.isValid())
                total = total + f->shownNumber(fieldvalue::toDecimal(v));
        }
        return footertext::SumText(*table.fieldByName(QLatin1String(field)), total);
    }
    void checkFooters()
    {
        QCOMPARE(footer(1), freshSum("sl"));
        QCOMPARE(footer(2), freshSum("je"));
        // The count footer is expected to equal the record count, posted records only.
        QCOMPARE(footer(0), QString::number(table.recordCount()));
    }

    MemTable table;
    QWidget window;
    TQLDBGrid *grid = nullptr;
    QStringList asked;
    Messages::Answer answer = Messages::Answer::Ok;
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void modelStaysConsistent()
    {
        Lines w(4);
        // The tester checks every signal the grid's model sends through the inserts, cancels,
        // posts, deletes, column changes, filter and close below.
        QAbstractItemModelTester tester(w.grid->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.table.setRecNo(2);
        w.table.insert();
        w.table.cancel();
        w.table.append();
        w.table.fieldByName(QStringLiteral("sl"))->setText(QStringLiteral("3"));
        w.table.post();
        w.table.deleteRecord();
        // A fifth column is added and then deleted at index 4, so the model sees a column inserted
        // and removed.
        w.grid->Columns().Add(QStringLiteral("je"), QStringLiteral("金额2"));
        w.grid->Columns().Delete(4);
        // With sl > 10 only 12.5 and 100 pass among the original rows, so the first row left is
        // 钢管0.
        w.table.setFilter(QStringLiteral("sl > 10"));
        w.table.setFiltered(true);
        QCOMPARE(w.grid->model()->rowCount(), w.table.viewRowCount());
        QCOMPARE(w.grid->model()->data(w.grid->model()->index(0, 0)).toString(),
                 QStringLiteral("钢管0"));
        w.table.close();
        // A closed table leaves the model with no rows.
        QCOMPARE(w.grid->model()->rowCount(), 0);
    }

    // Footers follow inserts, edits, cancels and deletes made with the keys.
    void footersFollowEditsMadeWithKeys()
    {
        Lines w(3, dgEnterToTab);
        w.checkFooters();
        QCOMPARE(w.footer(2), QStringLiteral("¥113.73"));

        // Edit the quantity of the second line: 1.23456 becomes 2.00005.
        w.press(Qt::Key_Down);
        w.press(Qt::Key_Right);
        // Typing into the cell puts the record in Edit.
        w.type(QStringLiteral("2.00005"));
        QCOMPARE(w.table.state(), DataSetState::Edit);
        // With dgEnterToTab, Return moves on to column 2 while the record stays in Edit; Up then
        // leaves the row and posts it, giving 12.5 + 2.00005 + 100 = 114.50005.
        w.press(Qt::Key_Return);
        QCOMPARE(w.grid->SelectedIndex(), 2);
        w.press(Qt::Key_Up);
        QCOMPARE(w.table.state(), DataSetState::Browse);
        w.checkFooters();

        // Append a line with Down at the last record, fill it, and post it.
        w.table.last();
        // Down at the last record appends a new record in Insert state.
        w.press(Qt::Key_Down);
        QCOMPARE(w.table.state(), DataSetState::Insert);
        w.grid->SetSelectedIndex(2);
        w.type(QStringLiteral("1.23456"));
        w.press(Qt::Key_Return);
        // Checked while the new record is still in Insert, so the footers must not count it yet;
        // the check after Up counts it as posted.
        w.checkFooters();
        w.press(Qt::Key_Up);
        w.checkFooters();
        QCOMPARE(w.table.recordCount(), 4);
        QCOMPARE(w.footer(0), QStringLiteral("4"));

        // An edit cancelled with Esc changes nothing.
        w.grid->SetSelectedIndex(1);
        w.type(QStringLiteral("999"));
        // Two Escapes are needed before the table is back in Browse with nothing changed.
        w.press(Qt::Key_Escape);
        w.press(Qt::Key_Escape);
        QCOMPARE(w.table.state(), DataSetState::Browse);
        w.checkFooters();

        // Ctrl+Delete removes the line after the question.
        w.press(Qt::Key_Delete, Qt::ControlModifier);
        // The delete asks first; the fixture's default answer, Ok, lets it go ahead.
        QCOMPARE(w.asked, QStringList{QStringLiteral("删除记录吗？")});
        QCOMPARE(w.table.recordCount(), 3);
        w.checkFooters();
    }

    void footerTextsByValueType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The footer is set on column 3 (备注), so each row's field and format are judged apart from
        // the column's own field.
        QTest::newRow("sum, currency field") << int(fvtSum) << "je"
                                             << ""
                                             << "¥113.73";
        // A display format carries its own text: 0,0.00 gives 113.73 behind the prefix.
        QTest::newRow("sum, display format") << int(fvtSum) << "je"
                                             << "合计：0,0.00"
                                             << "合计：113.73";
        // Every place the cells show (five here), so the column adds up to its footer.
        QTest::newRow("sum, general format") << int(fvtSum) << "sl"
                                             << ""
                                             << "113.73456";
        // A text field has no sum and shows 0.
        QTest::newRow("sum of a text field") << int(fvtSum) << "bz"
                                             << ""
                                             << "0";
        QTest::newRow("sum of no field") << int(fvtSum) << "none"
                                         << ""
                                         << "0";
        // Count is the number of records, three here.
        QTest::newRow("count") << int(fvtCount) << ""
                               << ""
                               << "3";
        // The field value is the current record's, the first after the fixture's first().
        QTest::newRow("field value") << int(fvtFieldValue) << "clmc"
                                     << ""
                                     << "钢管0";
        // Static text shows the Value set on the footer, whatever the field.
        QTest::newRow("static text") << int(fvtStaticText) << ""
                                     << ""
                                     << "合计：";
        QTest::newRow("none") << int(fvtNon) << "je"
                              << ""
                              << "";
    }
    void footerTextsByValueType()
    {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        Lines w(3);
        if (Field *f = w.table.findField(field))
            f->setDisplayFormat(format);
        TQLColumn *column = w.grid->Columns()[3];
        // "none" stands for a footer with no field name at all.
        column->Footer()->SetFieldName(field == u"none" ? QString() : field);
        column->Footer()->SetValue(QStringLiteral("合计："));
        column->Footer()->SetValueType(TFooterValueType(type));
        QCOMPARE(w.grid->GetFooterText(0, column), expected);
    }

    void anEmptyDataSetShowsZeroAndAFullGrid()
    {
        Lines w(0);
        // With no rows the sums still show zero in their own form: plain 0 for the quantity, ¥0.00
        // for the currency amount.
        QCOMPARE(w.footer(1), QStringLiteral("0"));
        QCOMPARE(w.footer(2), QStringLiteral("¥0.00"));
        QCOMPARE(w.footer(0), QStringLiteral("0"));
        // An empty grid still draws more than five blank rows, coloured alternately from row 1.
        QVERIFY(w.grid->VisibleRowCount() > 5);
        QVERIFY(w.grid->IsAlternateRow(1));
        QVERIFY(!w.grid->IsAlternateRow(2));
    }

    // A money column narrower than its figures never shows a figure other than the one it
    // holds: 3,200.00 in 48 pixels is cut visibly with "…", not shown as 200.00, and the cell
    // and its footer tell the whole figure in their tooltips.
    void aNarrowColumnCutsItsFiguresVisibly()
    {
        Lines w(2);
        // The first row's amount becomes 3200, so the column's total is 3,200 + 1.23456 =
        // 3,201.23.
        w.table.fieldByName(QStringLiteral("je"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        w.table.first();
        w.table.edit();
        w.table.fieldByName(QStringLiteral("je"))->setValue(decimalValue("3200"));
        w.table.post();
        // 48 pixels is too narrow for "3,200.00", forcing the cut that the test checks.
        w.grid->Columns()[2]->SetWidth(48);
        QCoreApplication::processEvents();
        const QModelIndex cell = w.grid->model()->index(0, 2);
        const QRect rect = w.grid->visualRect(cell);
        QCOMPARE(rect.width(), 48);
        // A shown text passes when it is the whole figure, or a leading part of it followed by
        // "…"; a figure showing only its tail, like 200.00, fails.
        const auto cutVisibly = [](const QString &shown, const QString &whole) {
            return shown == whole || (shown.endsWith(u'…') && whole.startsWith(shown.chopped(1)));
        };
        // One pixel less than the cell's width is passed to ShownText.
        const QString shown = w.grid->Delegate()->ShownText(cell, rect.width() - 1);
        QVERIFY2(shown != QStringLiteral("3,200.00") && cutVisibly(shown, "3,200.00"),
                 qPrintable(shown));

        // A tooltip event at the cell's centre makes the grid show the whole figure.
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        w.grid->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(w.grid->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("3,200.00"));
        QToolTip::hideText();

        // The footer is drawn by a FooterBar child, which has its own cut text and tooltip.
        auto *footer = w.grid->findChild<gridparts::FooterBar *>();
        QVERIFY(footer);
        const QString total = w.footer(2);
        QCOMPARE(total, QStringLiteral("3,201.23"));
        QVERIFY2(cutVisibly(footer->ShownText(2), total), qPrintable(footer->ShownText(2)));
        const QPoint at = footer->CellRect(2).center();
        QHelpEvent footerHelp(QEvent::ToolTip, at, footer->mapToGlobal(at));
        QCoreApplication::sendEvent(footer, &footerHelp);
        QTRY_COMPARE(QToolTip::text(), total);
        QToolTip::hideText();
    }

    // Money shows as money, two decimals and the thousands grouped, wherever its column
    // declares no kind: in its cells and its footer, a further place rounded onto the fen; a
    // sum footer with a format shows 0 in it before any row is read.
    void moneyShowsTwoDecimals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "6400"
                               << "6,400.00";
        QTest::newRow("one decimal") << "1860.5"
                                     << "1,860.50";
        QTest::newRow("negative") << "-26.4"
                                  << "-26.40";
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("further places") << "12.3456"
                                        << "12.35";
    }
    void moneyShowsTwoDecimals()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        MemTable rows;
        rows.addDataField(QStringLiteral("fy"), FieldType::Money);
        rows.open();
        // A grid never shown: footers and cells are read straight from the model and
        // GetFooterText.
        TQLDBGrid grid;
        grid.SetDataSet(&rows);
        grid.Columns()
            .Add(QStringLiteral("fy"), QStringLiteral("金额"))
            ->Footer()
            ->SetValueType(fvtSum);
        // Before any row, a money sum footer already shows 0.00.
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[0]), QStringLiteral("0.00"));
        rows.appendRecord({decimalValue(qPrintable(value))});
        // RecalcFooters is called after the append, so the footer read next reflects the new row.
        grid.RecalcFooters();
        QCOMPARE(grid.model()->index(0, 0).data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[0]), shown);

        // The table is never opened, so the footer with a format has no rows at all to sum.
        MemTable unread;
        TQLDBGrid before;
        before.SetDataSet(&unread);
        TQLColumnFooter *footer = before.Columns().Add(QStringLiteral("fy"))->Footer();
        footer->SetValueType(fvtSum);
        footer->SetDisplayFormat(QStringLiteral("#,##0.00"));
        QCOMPARE(before.GetFooterText(0, before.Columns()[0]), QStringLiteral("0.00"));
    }

    // A window laid out around a grid asks to be wide enough for every column of the grid.
    void theGridAsksForItsColumnsWidth()
    {
        // The column widths add up to 90 + 70 + 80 + 100 = 340, so the grid must ask for more than
        // 340.
        Lines w(3);
        int columns = 0;
        for (int c = 0; c < w.grid->Columns().Count(); ++c)
            columns += w.grid->Columns()[c]->Width();
        QVERIFY2(w.grid->sizeHint().width() > columns,
                 qPrintable(QString::number(w.grid->sizeHint().width())));
        QVERIFY(w.window.sizeHint().width() >= w.grid->sizeHint().width());
        // Adding a 400-pixel column must raise the grid's request by more than 400.
        w.grid->Columns().Add(QStringLiteral("bz"), QStringLiteral("备注二"), 400);
        QVERIFY(w.grid->sizeHint().width() > columns + 400);
    }

    void rowsFillTheGridAndTheFooterSitsAtTheBottom()
    {
        Lines w(3);
        w.grid->SetDefaultRowHeight(20);
        // Asking for five footer rows gives one; the grid keeps a single footer row.
        w.grid->SetFooterRowCount(5);
        QCOMPARE(w.grid->FooterRowCount(), 1);
        QList<int> counts;
        for (int height : {200, 300, 420}) {
            w.window.resize(520, height);
            QTRY_COMPARE(w.grid->height(), height);
            const QRect area = w.grid->viewport()->geometry();
            // With 20-pixel rows a viewport of, say, 180 pixels gives RowCount 1 + 9 = 10 and
            // VisibleRowCount 9 − 1 = 8.
            QCOMPARE(w.grid->RowCount(), 1 + area.height() / 20);
            QCOMPARE(w.grid->VisibleRowCount(), area.height() / 20 - 1);
            // The footer's last pixel row is the viewport's last one, and the footer is one row
            // high, whatever the height.
            QCOMPARE(w.grid->FooterRect().bottom(), area.bottom());
            QCOMPARE(w.grid->FooterRect().height(), 20);
            counts.append(w.grid->RowCount());
        }
        // The three heights must give strictly more rows each time.
        QVERIFY(counts[0] < counts[1] && counts[1] < counts[2]);
    }

    // Colours go by grid row, not by record: scrolling by one row swaps them.
    void alternateColoursFollowTheGridWindow()
    {
        Lines w(40);
        w.grid->SetAlternateColor(QColor(0xE7, 0xF1, 0xC2));
        // CellColor takes the column first and the row second: row 0 has the grid's colour, row 1
        // the alternate.
        QCOMPARE(w.grid->CellColor(1, 0), w.grid->Color());
        QCOMPARE(w.grid->CellColor(1, 1), w.grid->AlternateColor());
        // One row scrolled, the colour follows the row of the grid, not the record.
        w.grid->verticalScrollBar()->setValue(1);
        QCOMPARE(w.grid->CellColor(1, 1), w.grid->Color());
        QCOMPARE(w.grid->CellColor(1, 2), w.grid->AlternateColor());
        // A column's own colour wins over the alternate colour.
        w.grid->Columns()[1]->SetColor(Qt::yellow);
        QCOMPARE(w.grid->CellColor(1, 2), QColor(Qt::yellow));
    }

    void theLastRecordScrollsAboveTheFooter()
    {
        Lines w(60);
        w.table.last();
        // Column 0 of row 59, the last of 60, after last() has scrolled to it.
        const QRect last = w.grid->CellRect(0, 59);
        QVERIFY(last.isValid());
        // The bottom of the last row, in grid coordinates, must lie above the footer.
        QVERIFY(w.grid->viewport()->mapTo(w.grid, last.bottomLeft()).y() <
                w.grid->FooterRect().top());
    }

    void enterMovesLikeTab()
    {
        Lines w(2, dgEnterToTab);
        QCOMPARE(w.grid->SelectedIndex(), 0);
        // Return moves one column to the right; from column 3, Shift+Return moves one back.
        w.press(Qt::Key_Return);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        w.press(Qt::Key_Return);
        w.press(Qt::Key_Return);
        QCOMPARE(w.grid->SelectedIndex(), 3);
        w.press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(w.grid->SelectedIndex(), 2);
        // Past the last editable column Enter goes on to the next record.
        w.press(Qt::Key_Return);
        w.press(Qt::Key_Return);
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.grid->SelectedIndex(), 0);
        // Columns that are no tab stops are passed over.
        w.grid->Columns()[1]->SetTabStop(false);
        w.grid->Columns()[2]->SetReadOnly(true);
        w.press(Qt::Key_Return);
        QCOMPARE(w.grid->SelectedIndex(), 3);
        // Without the option Enter opens the editor instead.
        w.grid->SetOptionsEx(w.grid->OptionsEx() & ~dgEnterToTab);
        w.press(Qt::Key_Return);
        QCOMPARE(w.grid->SelectedIndex(), 3);
        QVERIFY(w.grid->InplaceEditor()->isVisible());
    }

    // The editor is drawn on its own cell, wherever the rows have gone: after a record is
    // appended, the grid scrolled, its rows made taller or the window resized.
    void theEditorSitsOnItsCell_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("change");
        // Eight rows: a short and a long table, each with every change.
        for (int rows : {4, 40}) {
            for (const char *change : {"none", "scroll", "taller rows", "resize"})
                QTest::addRow("%d rows, %s", rows, change) << rows << QString::fromLatin1(change);
        }
    }
    void theEditorSitsOnItsCell()
    {
        QFETCH(int, rows);
        QFETCH(QString, change);
        Lines w(rows, dgEnterToTab);
        // The editor must be a child of the viewport, cover the cell minus its last pixel column
        // and row, and, when inView is asked, stand on a cell whose centre the viewport shows.
        const auto onItsCell = [&w](bool inView) -> bool {
            const QRect cell = w.grid->visualRect(
                w.grid->model()->index(w.table.recNo(), w.grid->SelectedIndex()));
            const QRect editor = w.grid->InplaceEditor()->geometry();
            if (w.grid->InplaceEditor()->parentWidget() != w.grid->viewport() ||
                editor != cell.adjusted(0, 0, -1, -1) ||
                (inView && !w.grid->viewport()->rect().contains(cell.center()))) {
                qWarning() << "editor" << editor << "cell" << cell;
                return false;
            }
            return true;
        };
        // A new line at the end, its quantity clicked and typed into.
        w.table.last();
        w.press(Qt::Key_Down);
        QCOMPARE(w.table.state(), DataSetState::Insert);
        // recNo counts from 0, so the appended record's index equals the old row count.
        const int added = w.table.recNo();
        QCOMPARE(added, rows);
        // CellRect takes column then row: the quantity cell of the new record.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {},
                          w.grid->CellRect(1, added).center());
        QCOMPARE(w.grid->SelectedIndex(), 1);
        w.type(QStringLiteral("12"));
        QVERIFY(w.grid->InplaceEditor()->isVisible());
        QCOMPARE(w.grid->InplaceEditor()->Text(), QStringLiteral("12"));
        QVERIFY(onItsCell(true));
        if (change == u"scroll") {
            w.grid->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            w.grid->verticalScrollBar()->setValue(w.grid->verticalScrollBar()->maximum());
        } else if (change == u"taller rows") {
            // Nine pixels taller than the rows are now.
            w.grid->SetDefaultRowHeight(w.grid->RowHeight() + 9);
        } else if (change == u"resize") {
            w.window.resize(420, 220);
        }
        QCoreApplication::processEvents();
        // The editor may have been hidden by the change; it is checked only while still shown.
        if (w.grid->InplaceEditor()->isVisible())
            QVERIFY(onItsCell(false));
        // The value lands where the editor was drawn.
        QVERIFY(w.grid->HideEditor());
        QCOMPARE(w.table.fieldByName(QStringLiteral("sl"))->asString(), QStringLiteral("12"));
    }

    // A refused entry is said once, naming the column as the operator sees it.
    void aRefusedEntryNamesTheColumnOnce()
    {
        Lines w(3, dgEnterToTab);
        // Right moves to the quantity column, a decimal field.
        w.press(Qt::Key_Right);
        w.type(QStringLiteral("abc"));
        w.press(Qt::Key_Tab);
        QCoreApplication::processEvents();
        // The refusal names the column by its caption, 数量, not by the field name sl, and comes
        // exactly once.
        QCOMPARE(w.asked, QStringList{QStringLiteral("'abc'不是有效的小数（字段'数量'）")});
        // The selection stays on the refused column instead of moving on with the Tab.
        QCOMPARE(w.grid->SelectedIndex(), 1);
    }

    // A click on a cell is a click of the view, though the grid takes the press itself.
    void aClickOnACellIsSaid()
    {
        Lines w(3);
        QSignalSpy clicks(w.grid, &QAbstractItemView::clicked);
        // Column 2 of row 1; the signal's index is row 1, column 2, and the current record
        // follows.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.grid->CellRect(2, 1).center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toModelIndex(), w.grid->model()->index(1, 2));
        QCOMPARE(w.table.recNo(), 1);
    }

    // Fitted columns show every text and caption whole, and share the grid's width.
    void columnsFitTheirContents()
    {
        Lines w(3);
        w.table.first();
        w.table.edit();
        // A long material name and a long caption make the fit grow the first two columns beyond
        // their design widths.
        w.table.fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("Φ48×3.5×6000钢管"));
        w.table.post();
        w.grid->Columns()[1]->SetTitleCaption(QStringLiteral("本次收回件数合计"));
        FitColumnsToContents(*w.grid);
        const QFontMetrics cells(w.grid->font());
        int total = 0;
        for (int c = 0; c < w.grid->Columns().Count(); ++c) {
            const int width = w.grid->columnWidth(c);
            total += width;
            // Each column must be wider than its caption in the title font and than every cell's
            // text in the grid font.
            QVERIFY(width > QFontMetrics(w.grid->TitleFont())
                                .horizontalAdvance(w.grid->Columns()[c]->TitleCaption()));
            for (int r = 0; r < w.grid->model()->rowCount(); ++r)
                QVERIFY(width >
                        cells.horizontalAdvance(w.grid->model()->index(r, c).data().toString()));
        }
        QVERIFY(total <= w.grid->viewport()->width());
        // The columns fill the viewport to within 2 pixels per column plus 4, under 12 pixels for
        // these four columns.
        QVERIFY(total > w.grid->viewport()->width() - 2 * w.grid->Columns().Count() - 4);
    }

    // A grid kept fitted sizes its columns afresh on every reading of its rows: a long name
    // whole, and amounts in ledger boxes a box for every digit, of the footer's total too.
    void keptFittedColumnsFollowEachReading()
    {
        Lines w(2, dgCurrencyView | dgAutoWidth);
        // Narrower than the contents, so the grid gives each column its own width.
        w.window.resize(260, 300);
        w.grid->CurrencyView().SetDigitWidth(20);
        QCoreApplication::processEvents();
        KeepColumnsFitted(*w.grid);
        const QString name = QStringLiteral("Φ48×3.5×6000钢管");
        const QFontMetrics cells(w.grid->font());
        // Before the reading the long name is wider than column 0, so the wider column after it
        // proves the refit.
        QVERIFY(w.grid->columnWidth(0) < cells.horizontalAdvance(name));
        ResultSet rows;
        for (const char *column : {"clmc", "sl", "je", "bz"})
            rows.columns << ColumnInfo{QLatin1String(column)};
        rows.rows << QVariantList{name, decimalValue("1"), decimalValue("98765432.1"), QString()}
                  << QVariantList{QStringLiteral("扣件"), decimalValue("2"),
                                  decimalValue("12345678"), QString()};
        w.table.loadFrom(rows);
        QCoreApplication::processEvents();
        QVERIFY(w.grid->columnWidth(0) > cells.horizontalAdvance(name));
        // The total, 111111110.10, takes eleven boxes where no line takes more than ten.
        QVERIFY(w.grid->columnWidth(2) >= 11 * w.grid->CurrencyView().DigitWidth());
    }

    // However the grid is filled (a row appended to an open table, rows read anew, footers
    // totalled after its window narrowed the columns, a longer figure appended to rows read),
    // its columns of figures show every figure and footer whole the moment the filling
    // returns, before any event is handled, so a window measured or printed right after sees
    // them whole; nothing narrows them later. Until it is filled, a width given to a column
    // stays.
    void figureColumnsWidenAtOnceAsTheGridIsFilled_data()
    {
        QTest::addColumn<QString>("filling");
        QTest::newRow("appended to the table") << "append";
        QTest::newRow("read anew") << "read";
        QTest::newRow("footers totalled after the window narrowed them") << "narrow, total";
        QTest::newRow("a longer figure appended to rows read") << "read, append";
        QTest::newRow("a figure of a row read edited longer") << "read, edit";
    }
    void figureColumnsWidenAtOnceAsTheGridIsFilled()
    {
        QFETCH(QString, filling);
        Lines w(1);
        // Sets the quantity and amount columns to 30 pixels, checked to hold until the grid is
        // filled.
        const auto narrow = [&w] {
            for (int c : {1, 2})
                w.grid->Columns()[c]->SetWidth(30);
        };
        narrow();
        QCoreApplication::processEvents();
        QCOMPARE(w.grid->columnWidth(2), 30);
        const QVariantList small{QStringLiteral("扣件"), decimalValue("12.5"), decimalValue("12.5"),
                                 QString()};
        const QVariantList big{QStringLiteral("钢管"), decimalValue("1234567.12345"),
                               decimalValue("9999999.99"), QString()};
        const auto read = [&w](const QList<QVariantList> &lines) {
            ResultSet rows;
            for (const char *column : {"clmc", "sl", "je", "bz"})
                rows.columns << ColumnInfo{QLatin1String(column)};
            rows.rows = lines;
            w.table.loadFrom(rows);
        };
        // Every filling ends with amounts 12.5 and 9,999,999.99, so each expects the footer total
        // 10,000,012.49.
        if (filling == "append") {
            w.table.appendRecord(big);
        } else if (filling == "read") {
            read({small, big});
        } else if (filling == "narrow, total") {
            read({small, big});
            narrow();
            QCOMPARE(w.grid->columnWidth(2), 30);
            w.grid->RecalcFooters();
        } else if (filling == "read, append") {
            read({small});
            const int fitsTheSmall = w.grid->columnWidth(1);
            w.table.appendRecord(big);
            QVERIFY(w.grid->columnWidth(1) > fitsTheSmall);
        } else {
            // The quantity's footer stays short: only the edited cell itself can widen it.
            read({{QStringLiteral("钢管"), decimalValue("1000000"), decimalValue("9999999.99"),
                   QString()},
                  small});
            const int fitsTheRead = w.grid->columnWidth(1);
            w.table.last();
            w.table.edit();
            // The quantity column adds up to 1,000,000 − 999,999.12345678 = 0.87654322.
            w.table.field(1)->setValue(decimalValue("-999999.12345678"));
            w.table.post();
            QVERIFY(w.grid->columnWidth(1) > fitsTheRead);
        }
        QVERIFY2(w.footer(2).endsWith(QStringLiteral("10,000,012.49")), qPrintable(w.footer(2)));
        // Checked once right after the filling returns and again after events, so the columns were
        // whole at once and nothing narrowed them later.
        QVERIFY2(cutFigures(*w.grid).isEmpty(), qPrintable(cutFigures(*w.grid).join(u' ')));
        QCoreApplication::processEvents();
        QVERIFY2(cutFigures(*w.grid).isEmpty(), qPrintable(cutFigures(*w.grid).join(u' ')));
    }

    // A grid kept fitted, with or without a limit to its columns, shows whole a figure that
    // comes only after the rows a fitting reads for its texts.
    void keptFittedGridShowsAFigureBeyondItsFirstRows_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("no limit") << 0;
        QTest::newRow("a statement's limit") << 180;
    }
    void keptFittedGridShowsAFigureBeyondItsFirstRows()
    {
        QFETCH(int, limit);
        Lines w(1);
        // Narrower than the contents: no spare width hides a column too narrow.
        w.window.resize(200, 300);
        QCoreApplication::processEvents();
        // A limit of 0 is run next to a statement's limit of 180.
        KeepColumnsFitted(*w.grid, limit);
        // RowsMeasured + 20 short rows come first, so the long figures lie beyond the rows
        // measured for texts.
        QList<QVariantList> lines(
            ColumnMeasure::RowsMeasured + 20,
            {QStringLiteral("扣件"), decimalValue("1"), decimalValue("1"), QString()});
        // The two cancel out, so that the footer's total is no wider than the first rows.
        for (const char *quantity : {"1234567.12345", "-1234567.12345"})
            lines.append(
                {QStringLiteral("钢管"), decimalValue(quantity), decimalValue("2"), QString()});
        ResultSet rows;
        for (const char *column : {"clmc", "sl", "je", "bz"})
            rows.columns << ColumnInfo{QLatin1String(column)};
        rows.rows = lines;
        w.table.loadFrom(rows);
        QCoreApplication::processEvents();
        QVERIFY2(cutFigures(*w.grid).isEmpty(), qPrintable(cutFigures(*w.grid).join(u' ')));
    }

    // A column the operator widened by hand keeps its width, however the grid is filled.
    void aColumnWidenedByHandKeepsItsWidth()
    {
        Lines w(1);
        // Resizing the header section is the hand widening; both the view and the column object
        // must keep 300 after long figures and a footer recount.
        w.grid->horizontalHeader()->resizeSection(1, 300);
        w.table.appendRecord({QStringLiteral("钢管"), decimalValue("1234567.12345"),
                              decimalValue("9999999.99"), QString()});
        w.grid->RecalcFooters();
        QCOMPARE(w.grid->columnWidth(1), 300);
        QCOMPARE(w.grid->Columns()[1]->Width(), 300);
    }

    // The editor over the quantity of an appended line, for a look by eye.
    void screenshotOfTheEditor()
    {
        const ScreenshotFolder screenshots;
        Lines w(4, dgEnterToTab);
        w.table.last();
        w.press(Qt::Key_Down);
        // Column 1 of the appended record, clicked before typing so the editor stands on it.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {},
                          w.grid->CellRect(1, w.table.recNo()).center());
        w.type(QStringLiteral("12"));
        QTest::qWait(100);
        QVERIFY(w.window.grab().save(screenshots.path() + QStringLiteral("/grid-editor.png")));
    }

    void downAtTheLastRowAppendsOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("rows");
        QTest::newRow("Down, allowed") << true << int(Qt::Key_Down) << 3;
        QTest::newRow("Down, not allowed") << false << int(Qt::Key_Down) << 2;
        QTest::newRow("Insert, allowed") << true << int(Qt::Key_Insert) << 3;
        QTest::newRow("Insert, not allowed") << false << int(Qt::Key_Insert) << 2;
    }
    void downAtTheLastRowAppendsOnlyWhenAllowed()
    {
        QFETCH(bool, allowed);
        QFETCH(int, key);
        QFETCH(int, rows);
        Lines w(2);
        // Clearing dgAllowInsert is what stops both Down and Insert from adding a record.
        if (!allowed)
            w.grid->SetOptionsEx(w.grid->OptionsEx() & ~dgAllowInsert);
        w.table.last();
        w.press(key);
        QCOMPARE(w.table.viewRowCount(), rows);
        QCOMPARE(w.grid->model()->rowCount(), rows);
        QCOMPARE(w.table.state(), allowed ? DataSetState::Insert : DataSetState::Browse);
        QVERIFY(!w.grid->ReadOnly());
        if (allowed && key == Qt::Key_Insert) {
            // Insert puts the new record before the current one.
            QCOMPARE(w.table.recNo(), 1);
        } else if (allowed) {
            // An untouched new record goes again with Up, or stays with another Down.
            w.press(Qt::Key_Down);
            QCOMPARE(w.table.viewRowCount(), 3);
            w.press(Qt::Key_Up);
            QCOMPARE(w.table.viewRowCount(), 2);
        }
    }

    void ctrlDeleteOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("questions");
        QTest::newRow("allowed, confirmed") << true << int(Messages::Answer::Ok) << 2 << 1;
        // Cancel still asks once but keeps all three records.
        QTest::newRow("allowed, cancelled") << true << int(Messages::Answer::Cancel) << 3 << 1;
        // Without dgAllowDelete there is no question and no delete.
        QTest::newRow("not allowed") << false << int(Messages::Answer::Ok) << 3 << 0;
    }
    void ctrlDeleteOnlyWhenAllowed()
    {
        QFETCH(bool, allowed);
        QFETCH(int, answer);
        QFETCH(int, rows);
        QFETCH(int, questions);
        Lines w(3);
        w.answer = Messages::Answer(answer);
        if (!allowed)
            w.grid->SetOptionsEx(w.grid->OptionsEx() & ~dgAllowDelete);
        w.press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w.table.recordCount(), rows);
        QCOMPARE(w.asked.size(), questions);
        w.checkFooters();
    }

    void frozenColumnsKeepTheirPlace()
    {
        Lines w(5);
        // With one fixed column, the selection moves from column 0 to 1, and column 0 can no
        // longer be edited.
        w.grid->SetFixedCols(1);
        QCOMPARE(w.grid->FrozenColumnCount(), 1);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        QVERIFY(!w.grid->CanEditColumn(0));
        QVERIFY(!(w.grid->model()->flags(w.grid->model()->index(0, 0)) & Qt::ItemIsEditable));
        // Home, Ctrl+Left and Left stop at column 1, the first free column; End goes to column 3.
        const struct {
            int from;
            int key;
            Qt::KeyboardModifiers modifiers;
            int to;
        } moves[] = {
            {3, Qt::Key_Home, Qt::NoModifier, 1}, {3, Qt::Key_Left, Qt::ControlModifier, 1},
            {1, Qt::Key_Left, Qt::NoModifier, 1}, {2, Qt::Key_Left, Qt::NoModifier, 1},
            {1, Qt::Key_End, Qt::NoModifier, 3},
        };
        for (const auto &m : moves) {
            w.grid->SetSelectedIndex(m.from);
            w.press(m.key, m.modifiers);
            QCOMPARE(w.grid->SelectedIndex(), m.to);
        }
        // Selecting the frozen column lands on column 1 instead.
        w.grid->SetSelectedIndex(0);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        // Tab never stops on a frozen column.
        w.grid->SetSelectedIndex(3);
        w.grid->SetOptionsEx(w.grid->OptionsEx() | dgEnterToTab);
        // Tab from column 3, the last, wraps to the next record at column 1, not at the frozen
        // column 0.
        w.press(Qt::Key_Tab);
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        // A click on a frozen cell moves to its row and keeps the column.
        QWidget *frozen = nullptr;
        // The frozen column is drawn by a separate visible QTableView inside the grid; its
        // viewport takes the click.
        for (QTableView *view : w.grid->findChildren<QTableView *>())
            if (view != w.grid && view->isVisible())
                frozen = view->viewport();
        QVERIFY(frozen);
        const int y = w.grid->CellRect(1, 3).center().y();
        // Five pixels in, at the height of row 3: the record moves to 3 and the selected column
        // stays 1.
        QTest::mouseClick(frozen, Qt::LeftButton, {}, QPoint(5, y));
        QCOMPARE(w.table.recNo(), 3);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        // All but one column at most.
        w.grid->SetFixedCols(9);
        QCOMPARE(w.grid->FrozenColumnCount(), 3);
        w.table.close();
        // A closed table freezes nothing, yet FixedCols still keeps the 9 that was asked for.
        QCOMPARE(w.grid->FrozenColumnCount(), 0);
        QCOMPARE(w.grid->FixedCols(), 9);
    }

    void autoWidthSharesTheClientWidth_data()
    {
        QTest::addColumn<QList<int>>("design");
        QTest::addColumn<int>("client");
        QTest::addColumn<QList<int>>("shown");
        // 100 + 50 + 50 = 200 in 400 pixels: every width doubles.
        QTest::newRow("doubled") << QList<int>{100, 50, 50, 0} << 400 << QList<int>{200, 100, 100};
        // 300 in 400 scales by 4/3: 133.3 rounds down to 133 twice, and the last takes 400 − 266 =
        // 134.
        QTest::newRow("truncated, the last takes the rest")
            << QList<int>{100, 100, 100, 0} << 400 << QList<int>{133, 133, 134};
        // 600 does not fit in 400, so the design widths stay and the horizontal scroll bar shows
        // as needed.
        QTest::newRow("wider than the grid")
            << QList<int>{300, 200, 100, 0} << 400 << QList<int>{300, 200, 100};
    }
    void autoWidthSharesTheClientWidth()
    {
        QFETCH(QList<int>, design);
        QFETCH(int, client);
        QFETCH(QList<int>, shown);
        Lines w(2);
        // Column 3 is hidden so only three columns share the width; its design width 0 is never
        // used.
        w.grid->Columns()[3]->SetVisible(false);
        for (int c = 0; c < 3; ++c)
            w.grid->Columns()[c]->SetWidth(design[c]);
        // No vertical scroll bar, so the viewport's width depends only on the window's width.
        w.grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w.grid->SetOptionsEx(w.grid->OptionsEx() | dgAutoWidth);
        // The frame and row header take the difference between grid and viewport; adding it makes
        // the viewport exactly client wide.
        const int extra = w.grid->width() - w.grid->viewport()->width();
        w.window.resize(client + extra, 300);
        QTRY_COMPARE(w.grid->viewport()->width(), client);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(w.grid->columnWidth(c), shown[c]);
        // A column changed from its design width means the columns were stretched to fill the
        // width, with no horizontal scroll bar.
        const bool fills = shown[0] != design[0];
        QCOMPARE(w.grid->horizontalScrollBarPolicy(),
                 fills ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        QCOMPARE(w.grid->verticalHeader()->width(), 11);
    }

    void optionsChangeLayoutOnlyForWidthAndLedger()
    {
        class Counting : public TQLDBGrid
        {
        public:
            int layouts = 0;

        protected:
            // Counts each LayoutChanged while still running the grid's own.
            void LayoutChanged() override
            {
                ++layouts;
                TQLDBGrid::LayoutChanged();
            }
        } grid;
        const int start = grid.layouts;
        // dgEnterToTab, set and then set again, changes no layout.
        grid.SetOptionsEx(grid.OptionsEx() | dgEnterToTab);
        grid.SetOptionsEx(grid.OptionsEx() | dgEnterToTab);
        QCOMPARE(grid.layouts, start);
        // dgAutoWidth and dgCurrencyView each cause exactly one layout change.
        grid.SetOptionsEx(grid.OptionsEx() | dgAutoWidth);
        QCOMPARE(grid.layouts, start + 1);
        grid.SetOptionsEx(grid.OptionsEx() | dgCurrencyView);
        QCOMPARE(grid.layouts, start + 2);
    }

    void recalcFootersKeepsTheCurrentRecord()
    {
        Lines w(5);
        w.table.setRecNo(3);
        // With controls disabled the grid does not follow the edit of record 0 or the moves
        // between records.
        w.table.disableControls();
        w.table.setRecNo(0);
        w.table.edit();
        w.table.fieldByName(QStringLiteral("je"))->setText(QStringLiteral("1"));
        w.table.post();
        w.table.setRecNo(3);
        w.table.enableControls();
        // The recount walks every record, yet leaves the current record on 3, where it was before.
        w.grid->RecalcFooters();
        QCOMPARE(w.table.recNo(), 3);
        w.checkFooters();
    }

    void editorStylesFollowTheColumn()
    {
        Lines w(2);
        bool clicked = false;
        // The hook records that the ellipsis button's action ran.
        w.grid->OnEditButtonClick = [&](TQLCustomDBGrid &) { clicked = true; };
        w.grid->Columns()[3]->SetPickList({QStringLiteral("甲"), QStringLiteral("乙")});
        w.grid->Columns()[1]->SetButtonStyle(cbsEllipsis);
        TQLDBGridInplaceEdit *editor = w.grid->InplaceEditor();
        const struct {
            int column;
            TEditStyle style;
        } cases[] = {{0, esSimple}, {1, esEllipsis}, {3, esPickList}};
        for (const auto &c : cases) {
            w.grid->SetSelectedIndex(c.column);
            w.press(Qt::Key_F2);
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->EditStyle(), c.style);
            w.press(Qt::Key_Escape);
            QVERIFY(!editor->isVisible());
        }
        w.grid->SetSelectedIndex(1);
        w.press(Qt::Key_F2);
        // Ctrl+Return in the ellipsis column runs OnEditButtonClick.
        w.press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(clicked);
        w.press(Qt::Key_Escape);
        // The pick list drops down with Alt+Down and Enter takes the entry.
        w.grid->SetSelectedIndex(3);
        w.press(Qt::Key_F2);
        // Alt+Down drops the pick list; Down picks the second entry and Return closes the list
        // with 乙 taken.
        w.press(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(editor->ListVisible());
        w.press(Qt::Key_Down);
        w.press(Qt::Key_Return);
        QVERIFY(!editor->ListVisible());
        QCOMPARE(editor->Text(), QStringLiteral("乙"));
        // A second Return posts the editor's text to bz.
        w.press(Qt::Key_Return);
        QCOMPARE(w.table.fieldByName(QStringLiteral("bz"))->asString(), QStringLiteral("乙"));
    }

    // 材料名称 holds 20 GBK bytes: "钢管0" takes 5, seven more characters 14, then one letter.
    void theEditorStopsTypingAtTheTextLimit()
    {
        Lines w(1);
        w.grid->SetSelectedIndex(0);
        w.press(Qt::Key_F2);
        QLineEdit *edit = w.grid->InplaceEditor()->LineEdit();
        // The caret goes to the end with nothing selected, so the typing appends to 钢管0.
        edit->end(false);
        // Each character as an input method hands it over.
        for (QChar c : QStringLiteral("扣件扣件扣件扣件扣件"))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("钢管0扣件扣件扣件扣"));
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(edit->text(), QStringLiteral("钢管0扣件扣件扣件扣a"));
        w.press(Qt::Key_Return);
        // The record gets the text as cut, not the characters refused.
        QCOMPARE(w.table.fieldByName(QStringLiteral("clmc"))->asString(), edit->text());
    }

    void lookupFieldsEditThroughTheirList()
    {
        MemTable units;
        units.addDataField(QStringLiteral("bh"), FieldType::Integer);
        units.addDataField(QStringLiteral("dwmc"), FieldType::Text, 10);
        units.open();
        units.appendRecord({1, QStringLiteral("根")});
        units.appendRecord({2, QStringLiteral("米")});
        MemTable table;
        table.addDataField(QStringLiteral("dw_bh"), FieldType::Integer);
        // dw shows units.dwmc for the unit whose bh matches dw_bh.
        table.addLookupField(QStringLiteral("dw"), FieldType::Text, QStringLiteral("dw_bh"), &units,
                             QStringLiteral("bh"), QStringLiteral("dwmc"));
        table.open();
        table.appendRecord({1});
        TQLDBGrid grid;
        grid.SetDataSet(&table);
        grid.Columns().Add(QStringLiteral("dw"), QStringLiteral("单位"));
        grid.resize(300, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_F2);
        QCOMPARE(grid.InplaceEditor()->EditStyle(), esPickList);
        // A lookup field edits as a pick list of the lookup values, 根 and 米.
        QVERIFY(grid.InplaceEditor()->UseLookupList());
        QCOMPARE(grid.InplaceEditor()->PickItems(),
                 (QStringList{QStringLiteral("根"), QStringLiteral("米")}));
        grid.InplaceEditor()->TypeText(QStringLiteral("米"));
        QVERIFY(grid.HideEditor());
        // Choosing 米 writes its key, 2, to dw_bh.
        QCOMPARE(table.fieldByName(QStringLiteral("dw_bh"))->asInteger(), 2);
    }

    // A middle column edits through a combo box of the window.
    void aColumnControlTakesTheKeysThatStayInIt()
    {
        Lines w(3, dgEnterToTab | dgControlArrowKeys);
        auto *combo = new QComboBox(&w.window);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        combo->hide();
        TQLColumn *column = w.grid->Columns()[1];
        // Column 1 is edited through the window's combo box instead of the grid's own editor.
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(combo);
        // Browsing: moving into the column does not show the control.
        w.press(Qt::Key_Right);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        QVERIFY(!combo->isVisible());
        // Typing shows it over the cell, and the key lands in its edit part.
        w.type(QStringLiteral("7"));
        QTRY_VERIFY(combo->isVisible());
        QCOMPARE(w.grid->ShownCustomControl(), combo);
        QTRY_COMPARE(combo->currentText(), QStringLiteral("7"));
        // The combo is a child of the window, so the cell's rectangle is mapped from viewport to
        // window coordinates before the overlap is tested.
        QVERIFY(combo->geometry().intersects(
            QRect(w.grid->viewport()->mapTo(&w.window, w.grid->CellRect(1, 0).topLeft()),
                  w.grid->CellRect(1, 0).size())));
        // Tab leaves it for the next column and hides it.
        w.press(Qt::Key_Tab);
        QVERIFY(!combo->isVisible());
        QCOMPARE(w.grid->SelectedIndex(), 2);
        // After Tab the focus is back with the grid or inside its own in-place editor.
        QVERIFY(w.grid->hasFocus() ||
                w.grid->InplaceEditor()->isAncestorOf(QApplication::focusWidget()));
        // While the record is edited, moving back shows it again.
        w.table.edit();
        w.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        // With the record in Edit, entering the column shows the control at once.
        QVERIFY(combo->isVisible());
        // Down moves to the next record.
        w.press(Qt::Key_Down);
        QCOMPARE(w.table.recNo(), 1);
        // Esc runs the grid's Esc and gives the focus back to the grid.
        w.table.edit();
        w.grid->SetSelectedIndex(1);
        QVERIFY(combo->isVisible());
        // Esc cancels the edit (state Browse), hides the control and gives the focus back to the
        // grid.
        w.press(Qt::Key_Escape);
        QVERIFY(!combo->isVisible());
        QCOMPARE(w.table.state(), DataSetState::Browse);
        QVERIFY(w.grid->hasFocus());
    }

    // A control whose edit part has the focus, as a lookup combo box has: the
    // caret keys pressed alone stay in the edit part; with dgControlArrowKeys
    // and the record not in edit, Shift+Left and Shift+Right move a column.
    void anEditPartKeepsItsCaretKeys()
    {
        Lines w(3, dgControlArrowKeys);
        auto *control = new QFrame(&w.window);
        auto *edit = new QLineEdit(control);
        edit->setText(QStringLiteral("钢管"));
        // The frame passes its focus to the line edit, as a lookup combo box does.
        control->setFocusProxy(edit);
        control->hide();
        TQLColumn *column = w.grid->Columns()[2];
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(control);
        // dgAlwaysShowEditor shows the control as soon as column 2 is selected.
        w.grid->SetOptions(w.grid->Options() | dgAlwaysShowEditor);
        w.grid->SetSelectedIndex(2);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(w.grid->ShownCustomControl(), control);
        // End, Right, Right, Left and Home all move the caret inside the edit; Home leaves it at
        // position 0, and the column stays 2.
        for (int key : {Qt::Key_End, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home}) {
            w.press(key);
            QCOMPARE(w.grid->SelectedIndex(), 2);
        }
        QCOMPARE(edit->cursorPosition(), 0);
        // Shift+Left moves to column 1 and hides the control.
        w.press(Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        QVERIFY(!control->isVisible());
        // Right from column 1 moves back to column 2, and the control's edit takes the focus
        // again.
        w.press(Qt::Key_Right);
        QCOMPARE(w.grid->SelectedIndex(), 2);
        QTRY_VERIFY(edit->hasFocus());
        w.press(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(w.grid->SelectedIndex(), 3);
        // While the record is edited the arrows stay with the control.
        w.press(Qt::Key_Left);
        QTRY_VERIFY(edit->hasFocus());
        w.table.edit();
        // Once the record is in Edit, Shift+Right stays with the control and the column remains 2.
        w.press(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(w.grid->SelectedIndex(), 2);
    }

    // A first column edited through a control: a click only selects the cell;
    // the control comes with the editor (F2 here).
    void aFirstColumnControlComesWithTheEditor()
    {
        Lines w(3);
        auto *combo = new QComboBox(&w.window);
        combo->setEditable(true);
        combo->hide();
        TQLColumn *column = w.grid->Columns()[0];
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(combo);
        const QPoint cell = w.grid->CellRect(0, 1).center();
        // The first click moves to record 1; the second, on the same cell, still shows neither the
        // control nor the in-place editor.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(w.table.recNo(), 1);
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(!combo->isVisible());
        QVERIFY(!w.grid->InplaceEditor()->isVisible());
        // F2 shows the control and puts the focus in its edit part.
        w.press(Qt::Key_F2);
        QVERIFY(combo->isVisible());
        QTRY_VERIFY(combo->lineEdit()->hasFocus());
    }

    void enterInTheControlPassesThenMovesOn()
    {
        Lines w(2, dgEnterToTab);
        auto *edit = new QLineEdit(&w.window);
        edit->hide();
        TQLColumn *column = w.grid->Columns()[3];
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(edit);
        int returns = 0;
        // Counts the control's own returnPressed, proving Enter reached it before the grid moved.
        connect(edit, &QLineEdit::returnPressed, this, [&] { ++returns; });
        w.grid->SetSelectedIndex(3);
        w.type(QStringLiteral("x"));
        QTRY_VERIFY(edit->hasFocus());
        w.press(Qt::Key_Return);
        // Enter is seen once by the control. The control is then hidden, and since column 3 is the
        // last, the grid moves to record 1, column 0.
        QCOMPARE(returns, 1);
        QVERIFY(!edit->isVisible());
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.grid->SelectedIndex(), 0);
    }

    // With the control's list open, Enter and the arrows belong to the list.
    void anOpenListKeepsItsKeys()
    {
        Lines w(3, dgEnterToTab);
        auto *combo = new QComboBox(&w.window);
        combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        combo->hide();
        TQLColumn *column = w.grid->Columns()[1];
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(combo);
        w.table.edit();
        w.grid->SetSelectedIndex(1);
        QVERIFY(combo->isVisible());
        QTRY_VERIFY(combo->hasFocus());
        combo->showPopup();
        // The combo's list is open, so the next keys belong to it.
        QTRY_VERIFY(w.grid->CustomControlDroppedDown());
        w.press(Qt::Key_Down);
        // Down moved within the list; the record is still 0.
        QCOMPARE(w.table.recNo(), 0);
        w.press(Qt::Key_Return);
        QTRY_VERIFY(!w.grid->CustomControlDroppedDown());
        // Return took the second entry and closed the list; the control stays shown on column 1.
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(combo->isVisible());
        QCOMPARE(w.grid->SelectedIndex(), 1);
        // The list closed, Down moves to the next record and Enter moves on.
        w.press(Qt::Key_Down);
        QCOMPARE(w.table.recNo(), 1);
        w.table.edit();
        w.grid->SetSelectedIndex(1);
        QTRY_VERIFY(combo->hasFocus());
        w.press(Qt::Key_Return);
        QVERIFY(!combo->isVisible());
        QCOMPARE(w.grid->SelectedIndex(), 2);
    }

    void aColumnDraggedElsewhereMovesInTheCollection()
    {
        Lines w(2);
        // Dragging header section 0 to position 2 reorders the column collection, so clmc is now
        // at index 2.
        w.grid->horizontalHeader()->moveSection(0, 2);
        QCOMPARE(w.grid->Columns()[2]->FieldName(), QStringLiteral("clmc"));
        QCOMPARE(w.grid->Columns()[0]->FieldName(), QStringLiteral("sl"));
        QCOMPARE(w.grid->horizontalHeader()->visualIndex(2), 2);
        QCOMPARE(w.grid->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("材料名称"));
        // The count footer moved with its column: "2" for the two records.
        QCOMPARE(w.footer(2), QStringLiteral("2"));
    }

    // Columns declared between BeginLoading and Loaded are summed once, at the end.
    void footersDeclaredWhileLoadingAreSummedOnce()
    {
        MemTable table;
        table.addDataField(QStringLiteral("je"), FieldType::Money);
        table.open();
        for (int i = 1; i <= 4; ++i)
            table.appendRecord({decimalValue("2.5")});
        TQLDBGrid grid;
        int walks = 0;
        // Between BeginLoading and Loaded, columns and footers are declared without the records
        // being summed.
        grid.BeginLoading();
        grid.SetDataSet(&table);
        // OnRecalcAll counts each walk over all records.
        grid.AggregateList().OnRecalcAll = [&](TQLAggregateListProducer &) { ++walks; };
        // Three columns on je: the first two are sums, the third a count.
        for (int i = 0; i < 3; ++i) {
            TQLColumn *c = grid.Columns().Add(QStringLiteral("je"));
            c->Footer()->SetValueType(i == 2 ? fvtCount : fvtSum);
        }
        QCOMPARE(walks, 0);
        grid.Loaded();
        QCOMPARE(walks, 1);
        // The two sums share one aggregate, so there are two aggregates, not three.
        QCOMPARE(grid.AggregateList().Aggregates().Count(), 2);
        // 4 × 2.5 = 10.00 for the sum, 4 for the count.
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[0]), QStringLiteral("10.00"));
        QCOMPARE(grid.GetFooterText(0, grid.Columns()[2]), QStringLiteral("4"));
        // Two sum footers share one aggregate, which goes with the last of them.
        grid.Columns()[0]->Footer()->SetValueType(fvtNon);
        // The shared sum aggregate is still used by column 1, so it stays.
        QCOMPARE(grid.AggregateList().Aggregates().Count(), 2);
        grid.Columns().Delete(1);
        // Deleting column 1 removes the last user of the sum aggregate, leaving only the count's.
        QCOMPARE(grid.AggregateList().Aggregates().Count(), 1);
    }

    void aFreedControlIsForgotten()
    {
        Lines w(2);
        auto *edit = new QLineEdit(&w.window);
        TQLColumn *column = w.grid->Columns()[3];
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(edit);
        QVERIFY(column->UsesCustomControl());
        // Deleting the control makes the column forget it at once.
        delete edit;
        QVERIFY(!column->UsesCustomControl());
        w.grid->SetSelectedIndex(3);
        // F2 then opens the grid's own in-place editor instead.
        w.press(Qt::Key_F2);
        QVERIFY(w.grid->InplaceEditor()->isVisible());
    }

    void withoutColumnsEveryVisibleFieldShows()
    {
        MemTable table;
        table.addDataField(QStringLiteral("a"), FieldType::Integer);
        table.addDataField(QStringLiteral("b"), FieldType::Text)->setVisible(false);
        table.addDataField(QStringLiteral("c"), FieldType::Text);
        table.open();
        TQLDBGrid grid;
        grid.SetDataSet(&table);
        // With no columns declared, every visible field gets one: a and c, without the invisible
        // b.
        QCOMPARE(grid.Columns().Count(), 2);
        QCOMPARE(grid.Columns()[1]->FieldName(), QStringLiteral("c"));
        grid.Columns().Add(QStringLiteral("b"));
        // Adding a column by hand replaces the automatic set, even for a field marked invisible.
        QCOMPARE(grid.Columns().Count(), 1);
    }

    void keysOfTheWindowComeFirst()
    {
        Lines w(3);
        QList<int> seen;
        // The window's handler sees every key first; setting key to 0 swallows it.
        w.grid->OnKeyDown = [&](TQLCustomDBGrid &, int &key, Qt::KeyboardModifiers) {
            seen.append(key);
            if (key == Qt::Key_Down)
                key = 0;
        };
        w.press(Qt::Key_Down);
        // The swallowed Down left the record at 0, while Right went through to the grid.
        QCOMPARE(w.table.recNo(), 0);
        w.press(Qt::Key_Right);
        QCOMPARE(w.grid->SelectedIndex(), 1);
        QCOMPARE(seen, (QList<int>{Qt::Key_Down, Qt::Key_Right}));
    }

    void aRefusedPostKeepsTheRecord()
    {
        Lines w(3);
        // The check refuses a post when the quantity is below zero.
        w.table.events().beforePost.add([](DataSet &ds) {
            if (ds.fieldByName(QStringLiteral("sl"))->asDecimal() < Decimal(0))
                throw DataSetError(QStringLiteral("数量不能小于0"));
        });
        w.grid->SetSelectedIndex(1);
        w.type(QStringLiteral("-5"));
        w.press(Qt::Key_Down);
        // Down tries to post; the refusal is shown once through the interceptor.
        QCOMPARE(w.asked, QStringList{QStringLiteral("数量不能小于0")});
        QCOMPARE(w.table.recNo(), 0);
        QCOMPARE(w.table.state(), DataSetState::Edit);
        QCOMPARE(w.grid->currentIndex().row(), 0);
        // The footers still count record 0's old quantity, since the edit was never posted.
        w.checkFooters();
    }
};

// Registers the test class with the project's test runner.
QINTRA_TEST(TestGrid)
#include "tst_grid.moc"
