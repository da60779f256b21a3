// Renders a 10,000-row detail report to PDF through the template engine, then writes the
// same rows' text with QPdfWriter directly, and prints both times and their ratio.

#include "decimal.h"
#include "reportbuilder.h"
#include "reportfonts.h"
#include "reportoutput.h"
#include "templatereader.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

namespace
{

// The minimum over Runs is reported for each way, so one slow run, such as the first with cold
// caches, does not count.
const int Rows = 10000;
const int Runs = 3;

// The detail band takes its rows from the data set named 明细, the name main registers, and the
// summary sums that set's je column. The six column widths add up to 180, the A4 width of 210 less
// the two 15 margins.
const char Template[] = R"(qintra-report 1
page size=A4 orientation=portrait margins=15,12,15,12
columns 15 45 35 30 20 35
band title
row height=12
  cell col=1 colspan=6 text="[公司名称]租费明细" size=16 bold=yes align=center
band pageheader
row height=7 border=all bold=yes align=center
  cell text="序号"
  cell text="材料名称"
  cell text="规格"
  cell text="数量"
  cell text="单位"
  cell text="金额"
band detail data=明细
row height=6 border=all
  cell text="[#row]" align=center
  cell text="[clmc]"
  cell text="[clgg]"
  cell text="[sl|#,##0.##]" align=right
  cell text="[dw]" align=center
  cell text="[je|#,##0.00]" align=right
band summary
row height=7 border=all bold=yes
  cell col=1 colspan=5 text="合计（大写）：[sum(明细.je)|capital]"
  cell text="[sum(明细.je)|#,##0.00]" align=right
band pagefooter
row height=6
  cell col=1 colspan=6 text="第[#page]页 共[#pages]页" align=center
end
)";

const char16_t *const names[] = {u"钢管", u"扣件", u"顶托", u"钢模板", u"木方"};

// The field order fixes the column indexes directRun reads, 0 for clmc through 4 for je. For
// example, row 1000 gets names[0], "Φ48×3", quantity 1000 % 97 + 1 = 31, and je of 1000 × 137 %
// 100000 = 37000 units at scale 2.
std::shared_ptr<MemoryDataSource> rows()
{
    const QStringList fields{"clmc", "clgg", "sl", "dw", "je"};
    auto source = std::make_shared<MemoryDataSource>(fields);
    for (int i = 0; i < Rows; ++i)
        source->appendRow({QString::fromUtf16(names[i % 5]),
                           QStringLiteral("Φ48×%1").arg(3 + i % 4), qint64(i % 97 + 1),
                           QStringLiteral("根"),
                           QVariant::fromValue(Decimal::fromUnits(qint64(i) * 137 % 100000, 2))});
    return source;
}

// Milliseconds for building the report's layout from template and data plus writing it to PDF,
// both inside one timing.
double engineRun(const ReportTemplate &report, const ReportData &data, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    reportoutput::writePdf(ReportBuilder(report, data).build(), path);
    return timer.nsecsElapsed() / 1e6;
}

// The same texts at the same places, with nothing but QPdfWriter and a font: the
// fastest plain way to the same file.
double directRun(const MemoryDataSource &source, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(path);
    writer.setResolution(600);
    const QPageSize a4(QPageSize::A4);
    writer.setPageLayout(QPageLayout(a4, QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    // Drawn as the engine draws: glyphs mapped from characters, no shaping.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    painter.setFont(font);
    // Device units per millimetre, about 23.6 at the resolution of 600 set above; every position
    // below is given in mm and scaled by it.
    const double mm = writer.logicalDpiY() / 25.4;
    // Each column's left edge is the 15 mm margin plus the preceding widths plus 1 mm of padding,
    // for example 15 + 15 + 1 = 31.
    const double left[] = {16, 31, 76, 111, 141, 161};
    double y = 12;
    for (int row = 0; row < source.rowCount(); ++row) {
        // A new page starts when the next 6 mm row would pass 279 mm, and y goes back to the 12 mm
        // top.
        if (y + 6 > 279) {
            writer.newPage();
            y = 12;
        }
        const QString texts[] = {
            QString::number(row + 1),        source.value(row, 0).toString(),
            source.value(row, 1).toString(), QString::number(source.value(row, 2).toLongLong()),
            source.value(row, 3).toString(), source.value(row, 4).value<Decimal>().toString()};
        for (int c = 0; c < 6; ++c)
            painter.drawText(QPointF(left[c] * mm, (y + 4.5) * mm), texts[c]);
        y += 6;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set only when unset, so a caller's choice of platform wins, and the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    reportfonts::ensureLoaded();
    QTemporaryDir dir;
    const auto report = templatereader::read(Template, nullptr);
    const auto source = rows();
    ReportData data;
    data.addDataSet(QStringLiteral("明细"), source);
    data.variables().set(QStringLiteral("公司名称"), QStringLiteral("宏达建筑租赁公司"));

    // The huge start value makes the first run's time the first minimum.
    double engine = 1e18;
    double direct = 1e18;
    for (int run = 0; run < Runs; ++run) {
        engine = std::min(engine, engineRun(*report, data, dir.filePath("engine.pdf")));
        direct = std::min(direct, directRun(*source, dir.filePath("direct.pdf")));
    }
    QTextStream out(stdout);
    out << "rows: " << Rows << ", best of " << Runs << " runs\n"
        << "template engine to PDF: " << qRound(engine) << " ms\n"
        << "QPdfWriter directly:    " << qRound(direct) << " ms\n"
        << "ratio: " << QString::number(engine / direct, 'f', 2) << " (goal: 3 or less)\n";
    return 0;
}
