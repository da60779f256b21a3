// A bill-line grid over 100,000 records with footers on: paging down through
// the records, and editing one cell, whose footer update is timed against a
// full re-sum of the same footers in the same run. The goal is an
// incremental update at least 100 times faster than the re-sum.
//
//     bench_grid                  the measurements
//     bench_grid --shot file.png  a small grid with a footer and the digit view

#include "columneditor.h"
#include "dataset.h"
#include "decimal.h"
#include "grid.h"
#include "memtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace
{

// The record count for the timed runs. The screenshot uses its own seven rows.
constexpr int recordCount = 100000;

// Turns a count of fen into a two-place Decimal: 1234 becomes 12.34.
QVariant amount(qint64 fen)
{
    return QVariant::fromValue(Decimal::fromUnits(fen, 2));
}

// Fields are added before open and the rows after it. The fixed seed gives every run the same
// data, and so the same sums.
void fill(MemTable &table, int rows)
{
    table.addDataField(QStringLiteral("clmc"), FieldType::Text, 20)
        ->setDisplayLabel(QStringLiteral("材料名称"));
    table.addDataField(QStringLiteral("clgg"), FieldType::Text, 20)
        ->setDisplayLabel(QStringLiteral("规格"));
    table.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4)
        ->setDisplayLabel(QStringLiteral("数量"));
    Field *dj = table.addDataField(QStringLiteral("dj"), FieldType::Decimal, 7);
    dj->setDisplayLabel(QStringLiteral("单价"));
    Field *je = table.addDataField(QStringLiteral("je"), FieldType::Money);
    je->setDisplayLabel(QStringLiteral("金额"));
    je->setCurrency(true);
    table.open();
    QRandomGenerator random(2012);
    const QString names[] = {QStringLiteral("钢管"), QStringLiteral("扣件"),
                             QStringLiteral("钢模板"), QStringLiteral("顶托")};
    const QString sizes[] = {QStringLiteral("6m"), QStringLiteral("3m"), QStringLiteral("直角"),
                             QStringLiteral("P3015")};
    table.disableControls();
    // Rows are appended between disableControls and enableControls, which must stay paired.
    for (int i = 0; i < rows; ++i) {
        const qint64 pieces = random.bounded(1, 500);
        const qint64 price = random.bounded(5, 3000); // fen
        // Names change every row and sizes every fourth row, so row 5 gets names[1] and sizes[1].
        // The amount is pieces times price: 3 pieces at 250 fen give 7.50.
        table.appendRecord({names[i % 4], sizes[(i / 4) % 4], QVariant::fromValue(Decimal(pieces)),
                            amount(price), amount(pieces * price)});
    }
    table.enableControls();
    table.first();
}

// Builds one grid filling the window with five columns. There is fixed text on the name footer, a
// count on the spec footer and sums on quantity and amount; the price column has no footer.
TQLDBGrid *makeGrid(QWidget &window, MemTable &table)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TQLDBGrid(&window);
    layout->addWidget(grid);
    grid->SetDataSet(&table);
    TQLColumn *name = grid->Columns().Add(QStringLiteral("clmc"), QStringLiteral("材料名称"), 90);
    name->Footer()->SetValueType(fvtStaticText);
    name->Footer()->SetValue(QStringLiteral("合计："));
    grid->Columns()
        .Add(QStringLiteral("clgg"), QStringLiteral("规格"), 70)
        ->Footer()
        ->SetValueType(fvtCount);
    grid->Columns()
        .Add(QStringLiteral("sl"), QStringLiteral("数量"), 70)
        ->Footer()
        ->SetValueType(fvtSum);
    grid->Columns().Add(QStringLiteral("dj"), QStringLiteral("单价"), 70);
    grid->Columns()
        .Add(QStringLiteral("je"), QStringLiteral("金额"), 118)
        ->Footer()
        ->SetValueType(fvtSum);
    // A single footer row, addressed as row 0 by GetFooterText below.
    grid->SetFooterRowCount(1);
    grid->SetDefaultRowHeight(19);
    grid->SetAlternateColor(ColorFromBgr(0xC2F1E7));
    grid->SetOptionsEx(grid->OptionsEx() | dgEnterToTab | dgControlArrowKeys);
    return grid;
}

// Takes its copy by value so the sort leaves the caller's vector alone. With an even count it
// takes the upper middle value: of 60 times, index 30. The callers pass 60, 15, 301 and 31 values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seven rows with the digit view on. Returns 0 only when both the full shot and the zoom are
// saved.
int screenshot(const QString &file)
{
    MemTable table;
    fill(table, 7);
    QWidget window;
    window.setWindowTitle(QStringLiteral("材料发料单"));
    TQLDBGrid *grid = makeGrid(window, table);
    grid->CurrencyView().SetCurrencyTitle(true);
    grid->CurrencyView().SetTitleLines(true);
    grid->CurrencyView().SetDigitWidth(9);
    grid->SetOptionsEx(grid->OptionsEx() | dgCurrencyView);
    grid->SetFixedCols(1);
    window.resize(560, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    // Record 2 and column 2 are made current, so the shot shows a selected cell.
    table.setRecNo(2);
    grid->setFocus();
    grid->SetSelectedIndex(2);
    // Twenty rounds of event handling let pending layout and paint events run before grab reads
    // the window.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QPixmap shot = window.grab();
    // The money column's title band and first rows, three times the size.
    const QRect money(
        grid->viewport()->mapTo(&window, QPoint(grid->columnViewportPosition(4), 0)).x(), 0,
        grid->columnWidth(4), 80);
    // Column 4 is the amount. Its top 80 pixels are copied and scaled to three times their width
    // and height.
    const QPixmap zoom = shot.copy(money).scaled(money.size() * 3);
    QString zoomFile = file;
    // The zoom file takes the shot's name with "-zoom" before the last dot: grid.png becomes
    // grid-zoom.png.
    zoomFile.insert(zoomFile.lastIndexOf(u'.'), QStringLiteral("-zoom"));
    return shot.save(file) && zoom.save(zoomFile) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display, the offscreen platform lets the grid be built and painted.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == u"--shot")
        return screenshot(args.at(2));

    QTextStream out(stdout);
    QElapsedTimer clock;
    MemTable table;
    clock.start();
    fill(table, recordCount);
    out << "records: " << recordCount << " (filled in " << clock.elapsed() << " ms)\n";

    QWidget window;
    TQLDBGrid *grid = makeGrid(window, table);
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    grid->setFocus();
    // Footer texts of column 1, the record count, and column 4, the amount sum.
    out << "grid rows shown: " << grid->VisibleRowCount()
        << ", footers: " << grid->GetFooterText(0, grid->Columns()[1]) << " records, sum "
        << grid->GetFooterText(0, grid->Columns()[4]) << "\n";

    // Scrolling: Page Down through the records, each page painted.
    std::vector<double> pages;
    // Sixty Page Down presses from record 1, each timed together with a forced repaint. The record
    // reached is printed with the median.
    for (int i = 0; i < 60; ++i) {
        clock.start();
        int key = Qt::Key_PageDown;
        grid->KeyDown(key, Qt::NoModifier);
        grid->viewport()->repaint();
        pages.push_back(clock.nsecsElapsed() / 1e6);
    }
    out << "page down and repaint: median " << median(pages) << " ms (at record " << table.recNo()
        << ")\n";

    // Full re-sum of the footers, as on open or RecalcFooters.
    std::vector<double> full;
    // Each RecalcFooters walks all 100,000 records, giving the two sums and the count.
    for (int i = 0; i < 15; ++i) {
        clock.start();
        grid->RecalcFooters();
        full.push_back(clock.nsecsElapsed() / 1e6);
    }

    // Editing one cell: edit, write and post, with the footers following the
    // data set's events; then the same without footers, to isolate their part.
    Field *je = table.fieldByName(QStringLiteral("je"));
    // A fixed seed, so both passes of edits pick the same sequence of records and values.
    QRandomGenerator random(7);
    // Moving to the record lies outside the timer, so only edit, setMoney and post are measured.
    auto edits = [&](int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            table.setRecNo(int(random.bounded(recordCount)));
            clock.start();
            table.edit();
            je->setMoney(Money::fromUnits(random.bounded(1, 9999999)));
            table.post();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    // 301 is odd, so the median is a single middle value, at index 150.
    const double withFooters = edits(301);
    grid->viewport()->repaint();
    // The second pass runs with the footer aggregates off and turns them back on afterwards, so
    // the typed edits and the final check see live footers.
    grid->AggregateList().SetActive(false);
    const double withoutFooters = edits(301);
    grid->AggregateList().SetActive(true);
    // The floor keeps the ratios below finite when noise makes the pass without footers as slow as
    // the one with them, or slower.
    const double footerPart = std::max(withFooters - withoutFooters, 1e-6);

    // An edit typed into the grid, as the operator makes it.
    table.setRecNo(50000);
    grid->SetSelectedIndex(4);
    std::vector<double> typed;
    // Each pass is timed from F2 through the repaint after Down. The values typed run from 100 to
    // 130.
    for (int i = 0; i < 31; ++i) {
        clock.start();
        int f2 = Qt::Key_F2;
        grid->KeyDown(f2, Qt::NoModifier);
        grid->InplaceEditor()->SelectAll();
        grid->InplaceEditor()->TypeText(QString::number(100 + i));
        int down = Qt::Key_Down;
        grid->KeyDown(down, Qt::NoModifier);
        grid->viewport()->repaint();
        typed.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double resum = median(full);
    out << "footer re-sum (full walk, 2 sums + count): median " << resum << " ms\n";
    out << "cell edit + post with footers: median " << withFooters * 1000 << " us\n";
    out << "cell edit + post without footers: median " << withoutFooters * 1000 << " us\n";
    out << "footer update (difference): " << footerPart * 1000 << " us\n";
    out << "typed edit, Down, repaint: median " << median(typed) << " ms\n";
    out << "re-sum / (edit + post with footers): " << resum / withFooters << " x\n";
    out << "re-sum / footer update: " << resum / footerPart << " x\n";
    // Against the plain way to keep footers right, summing afresh after each edit.
    out << "ratio footer: " << footerPart / resum << " (goal: 0.01 or less)\n";
    // The amount sum kept through all the edits is compared with a fresh walk. If it differs, the
    // incremental updates drifted.
    const QString incremental = grid->GetFooterText(0, grid->Columns()[4]);
    grid->RecalcFooters();
    const QString walked = grid->GetFooterText(0, grid->Columns()[4]);
    out << "sum kept through the edits: " << incremental << ", walked afresh: " << walked
        << (incremental == walked ? " (equal)" : " (DIFFERENT)") << "\n";
    // Exits 0 only when a full re-sum takes at least 100 times a whole edit and post with footers,
    // and the two sums agree. With a re-sum of 20 ms against an edit of 0.15 ms the ratio is 133,
    // and the run passes.
    return resum / withFooters >= 100 && incremental == walked ? 0 : 1;
}
