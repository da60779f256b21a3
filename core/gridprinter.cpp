/*
 * Prints a grid the way it is shown on screen, or through a designed layout file when one exists
 * for the report's name. LoadGridView, LoadBandedGridView or SetDataSet set the data and the
 * columns, footers, bands and grouping. BuildReport turns that state, the variables and the print
 * settings into a prepared report. Preview, Print, ExportPdf and Design work on that prepared
 * report, and the first three do nothing until BuildReport has succeeded. When a designed layout
 * cannot be used, a warning is shown and the grid's own layout is printed in its place.
 */
#include "gridprinter.h"

#include "datasetsource.h"
#include "field.h"
#include "grid.h"
#include "gridgroups.h"
#include "inifile.h"
#include "messages.h"
#include "popups.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportscreen.h"
#include "tdata.h"
#include "templatefields.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolBar>
#include <algorithm>

namespace
{

// A caption is plain text; only a bracket would make the report read it as a field.
QString plainText(QString text)
{
    // Only opening brackets are doubled: "Qty [kg]" becomes "Qty [[kg]".
    return text.replace(u'[', QStringLiteral("[["));
}

// The grouped rows carry their group's value as the grid shows it under this name.
const QString GroupText = QStringLiteral("_group_text");

// The rows of `rows` in the groups `groups` give, each with its group's text.
std::shared_ptr<MemoryDataSource> inGroups(const MemoryDataSource &rows,
                                           const QList<gridgroups::Group> &groups)
{
    // Fields, formats and figures are copied in order, so index f means the same field in both
    // sources.
    const QStringList fields = rows.fieldNames();
    auto out = std::make_shared<MemoryDataSource>(fields + QStringList{GroupText});
    for (int f = 0; f < fields.size(); ++f) {
        out->setFieldFormat(f, rows.fieldFormat(f));
        out->setFieldFigure(f, rows.fieldFigure(f));
    }
    // Rows come out group by group, in each group's record order, and rows that belong to no group
    // are left out. Groups A {0, 2} and B {1} give rows 0, 2, 1 with texts A, A, B.
    for (const gridgroups::Group &g : groups) {
        for (int record : g.records) {
            QVariantList values;
            for (int f = 0; f < fields.size(); ++f)
                values << rows.value(record, f);
            values << g.text;
            out->appendRow(values);
        }
    }
    return out;
}

} // namespace

TFormF_print::TFormF_print(Tdata &data, QWidget *owner) : m_data(data), m_owner(owner)
{
    // kpr, gsmc, lxdh and gsdz are added first, so a later AddVariable of the same name never
    // overrides them in the report.
    AddVariable(QStringLiteral("kpr"), data.loginState().CurUserName);
    AddVariable(QStringLiteral("gsmc"), data.companySettings().CompanyName);
    AddVariable(QStringLiteral("lxdh"), data.companySettings().CompanyPhone);
    AddVariable(QStringLiteral("gsdz"), data.companySettings().CompanyAddress);
    // A designed layout may use the names every numbered template knows as well.
    m_report.setGlobalVariables(&data.reports().globalVariables());
}

TFormF_print::~TFormF_print() = default;

void TFormF_print::SetReportName(const QString &name)
{
    m_reportName = name;
}

void TFormF_print::SetTitle(const QString &title)
{
    m_title = title;
}

void TFormF_print::SetSettings(const gridprint::Settings &settings)
{
    m_settings = settings;
}

void TFormF_print::AddVariable(const QString &name, const QString &value)
{
    // Duplicate names are kept; GetVariable and BuildReport both use the first value.
    m_variables.append({name, value});
}

bool TFormF_print::HasVariable(const QString &name) const
{
    return std::any_of(m_variables.begin(), m_variables.end(),
                       [&name](const auto &v) { return v.first == name; });
}

QString TFormF_print::GetVariable(const QString &name) const
{
    for (const auto &v : m_variables) {
        if (v.first == name)
            return v.second;
    }
    // Empty when the name was never added.
    return {};
}

void TFormF_print::resetLayout()
{
    // Clears everything a previous grid set, so that columns from an older grid never mix with the
    // next one.
    m_columns.clear();
    m_footers.clear();
    m_bands.clear();
    m_grouping.reset();
}

void TFormF_print::LoadGridView(TQLCustomDBGrid &grid)
{
    resetLayout();
    m_dataSet = grid.GetDataSet();
    const TQLDBGridColumns &columns = grid.Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TQLColumn *c = columns[i];
        // Hidden columns are skipped, both for the columns and for the footers, so the two lists
        // stay the same length.
        if (!c->Visible())
            continue;
        gridprint::Column column;
        column.width = c->Width();
        column.caption = plainText(c->TitleCaption());
        column.name = c->FieldName();
        // The expression reads the field of the same name from the row.
        column.expression = QStringLiteral("[%1]").arg(c->FieldName());
        m_columns.append(column);

        // A footer total prints as the grid shows it: a sum as a sum, a count as a count; a
        // sum without a format of its own in the format of the field it sums.
        const TQLColumnFooter *footer = c->Footer();
        QString expression;
        if (footer->ValueType() == fvtSum) {
            const QString field =
                footer->FieldName().isEmpty() ? c->FieldName() : footer->FieldName();
            const QString format = footer->DisplayFormat();
            // Example: field Amount and format "0.00" give "[sum(<data set>.Amount)|0.00]";
            // without a format, the "|" part is left out.
            expression = QStringLiteral("[sum(%1.%2)%3]")
                             .arg(gridprint::dataSetName(), field,
                                  format.isEmpty() ? QString() : u'|' + format);
        } else if (footer->ValueType() == fvtCount) {
            expression = QStringLiteral("[count(%1)]").arg(gridprint::dataSetName());
        }
        // Columns without a sum or count get an empty footer, which keeps footers aligned with
        // columns.
        m_footers.append(expression);
    }
    if (grid.Grouped())
        loadGrouping(grid);
}

void TFormF_print::loadGrouping(TQLCustomDBGrid &grid)
{
    // The columns are already loaded here, which the sum placement below relies on.
    Grouping g{grid.GroupFieldName(), grid.GroupDescending(), {}, {}};
    const Field *field = m_dataSet ? m_dataSet->findField(g.field) : nullptr;
    g.title = field ? field->displayLabel() : g.field;
    const TQLDBGridColumns &columns = grid.Columns();
    // A grid column on the group field overrides the field's label; when several match, the last
    // one wins.
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i]->FieldName().compare(g.field, Qt::CaseInsensitive) == 0)
            g.title = columns[i]->TitleCaption();
    // Each sum under its column, in its own pattern or as the field it sums shows.
    g.sums = QList<QString>(m_columns.size());
    for (const TQLGroupSum &sum : grid.GroupSums()) {
        // A sum shown under another column goes there; otherwise it goes under its own field's
        // column.
        const QString under = sum.columnField.isEmpty() ? sum.fieldName : sum.columnField;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns.at(c).name.compare(under, Qt::CaseInsensitive) != 0)
                continue;
            // The label stays text, so a negative sum reads "小计：-40.00" as the grid shows
            // it; the sum prints as the field's kind shows it.
            g.sums[c] = QStringLiteral("%1[sum(%2.%3)]")
                            .arg(plainText(sum.label), gridprint::dataSetName(), sum.fieldName);
        }
    }
    m_grouping = g;
}

void TFormF_print::LoadBandedGridView(TQLCustomDBGrid &grid,
                                      const QList<gridprint::ColumnBand> &bands)
{
    // The columns are loaded first; the bands then only number them.
    LoadGridView(grid);
    m_bands = bands;
    int column = 0;
    // Bands take columns in order: counts 2 and 3 put columns 0 and 1 in band 0 and columns 2 to 4
    // in band 1. Columns beyond the counts keep their default band, and the counting stops when
    // the columns run out.
    for (int b = 0; b < bands.size(); ++b) {
        for (int n = 0; n < bands.at(b).columns && column < m_columns.size(); ++n)
            m_columns[column++].band = b;
    }
}

void TFormF_print::SetDataSet(DataSet *dataSet)
{
    // Without grid columns, BuildReport takes the columns and footers from the print settings.
    resetLayout();
    m_dataSet = dataSet;
}

QString TFormF_print::LayoutPath() const
{
    const QString name = m_reportName.trimmed();
    // A blank or one-character report name has no designed layout, so Design refuses and
    // BuildReport always prints the grid's layout.
    if (name.size() <= 1)
        return {};
    return QDir(m_data.ReportDir()).filePath(QStringLiteral("grid-%1.apt").arg(name));
}

QString TFormF_print::ConfigPath() const
{
    QDir folder(m_data.ReportDir());
    folder.cdUp();
    // The config file lies in the parent of the report folder.
    return folder.filePath(QStringLiteral("config_print.ini"));
}

bool TFormF_print::BuildReport()
{
    // Cleared first, so that a failed build leaves Preview, Print and ExportPdf inactive.
    m_built = false;
    m_designed = false;
    m_report.clear();
    // The first value of a name is the one the report sees.
    for (const auto &v : m_variables) {
        if (!m_report.data().variables().contains(v.first))
            m_report.setVariable(v.first, v.second);
    }
    // Without a data set, the report still gets an empty source under the same name.
    std::shared_ptr<MemoryDataSource> rows =
        m_dataSet ? reportSourceOf(*m_dataSet) : std::make_shared<MemoryDataSource>(QStringList());
    // Grouping applies only when both a grouping and a data set are present.
    if (m_grouping && m_dataSet)
        rows = inGroups(
            *rows, gridgroups::groupsOf(*m_dataSet, m_grouping->field, m_grouping->descending, {}));
    m_report.addDataSet(gridprint::dataSetName(), rows);

    const QString layoutPath = LayoutPath();
    // A designed layout is used only when it loads and names no field the report lacks.
    if (!layoutPath.isEmpty() && QFileInfo::exists(layoutPath)) {
        m_report.setFileName(layoutPath);
        const QString fileName = QFileInfo(layoutPath).fileName();
        QString problem;
        if (!m_report.load()) {
            problem = QStringLiteral("报表模板“%1”有错误，无法使用：\n%2")
                          .arg(fileName, m_report.lastError());
        } else if (const auto unknown =
                       templatefields::unknown(m_report.reportTemplate(), m_report.data());
                   !unknown.isEmpty()) {
            problem = QStringLiteral("报表模板“%1”用到了本报表没有的字段，无法使用：\n%2")
                          .arg(fileName, templatefields::describe(unknown));
        } else {
            m_designed = true;
            m_prepared = m_report.prepare();
            m_built = true;
            return true;
        }
        // The page the grid gives is this report's own layout: it prints in the designed
        // one's place, and stays ready for the designer.
        Messages::warning(m_owner, problem + QStringLiteral("\n\n这次按表格本身的格式打印。"));
    }

    gridprint::Content content;
    if (m_settings) {
        content.settings = *m_settings;
    } else {
        // Without the config file, readSettings gets no ini. The IniFile is still built so
        // sectionOf can pick the report's section.
        const bool configured = QFileInfo::exists(ConfigPath());
        IniFile ini(ConfigPath());
        content.settings = gridprint::readSettings(configured ? &ini : nullptr,
                                                   gridprint::sectionOf(ini, m_reportName));
    }
    // A title in the settings wins over SetTitle.
    content.title = content.settings.title.isEmpty() ? m_title : content.settings.title;
    // Grouping is printed only with grid columns, because its sums are placed by grid column.
    if (m_columns.isEmpty()) {
        content.columns = content.settings.columns;
        content.footers = content.settings.footers;
    } else {
        content.columns = m_columns;
        content.footers = m_footers;
        content.bands = m_bands;
        if (m_grouping)
            content.grouping = gridprint::Grouping{
                GroupText, m_grouping->title + QStringLiteral("：[") + GroupText + u']',
                m_grouping->sums};
    }
    const auto layout = gridprint::layout(content);
    // No layout leaves m_built false, so nothing can be printed.
    if (!layout)
        return false;
    m_report.setTemplate(*layout);
    // Set even after a rejected designed layout, so that Design later saves to the layout's file.
    m_report.setFileName(layoutPath);
    m_prepared = m_report.prepare();
    m_built = true;
    return m_built;
}

std::unique_ptr<ReportPreviewDialog> TFormF_print::MakePreview() const
{
    auto dialog =
        std::make_unique<ReportPreviewDialog>(m_prepared, m_report.previewButtons(), m_owner);
    dialog->setWindowTitle(QStringLiteral("打印预览"));
    // The dialog calls back into this object's report when the page setup changes, so it must not
    // outlive this object.
    dialog->setRelayout([this](const PageSetup &page) { return m_report.prepare(page); });
    dialog->pageView()->setFit(ReportPageView::Fit::Width);
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    // The printer's own names for the commands, as its operators know them.
    const QList<QPair<PreviewButton, QString>> captions{
        {PreviewButton::First, QStringLiteral("第一页")},
        {PreviewButton::Prior, QStringLiteral("上一页")},
        {PreviewButton::Next, QStringLiteral("下一页")},
        {PreviewButton::Last, QStringLiteral("最后一页")},
        {PreviewButton::Save, QStringLiteral("另存当前报表格式")},
        {PreviewButton::Open, QStringLiteral("加载其它报表格式")},
        {PreviewButton::Cancel, QStringLiteral("退出")}};
    for (const auto &[button, caption] : captions) {
        if (QAction *action = dialog->action(button))
            action->setText(caption);
    }
    // The three fit actions go on the first tool bar the dialog has; without a tool bar, they are
    // left out.
    if (auto *toolBar = dialog->findChild<QToolBar *>()) {
        ReportPageView *view = dialog->pageView();
        toolBar->addSeparator();
        toolBar->addAction(QStringLiteral("整页显示"), view,
                           [view] { view->setFit(ReportPageView::Fit::Page); });
        toolBar->addAction(QStringLiteral("整屏显示"), view,
                           [view] { view->setFit(ReportPageView::Fit::Width); });
        toolBar->addAction(QStringLiteral("页显示"), view, [view] {
            view->setFit(ReportPageView::Fit::None);
            view->setZoom(1);
        });
    }
    return dialog;
}

void TFormF_print::Preview()
{
    // When reportscreen::intercepted takes the report, no preview dialog opens.
    if (!m_built || reportscreen::intercepted(m_report))
        return;
    ModalRun::exec(*MakePreview());
}

bool TFormF_print::Print()
{
    return m_built && reportscreen::print(m_report, m_owner);
}

bool TFormF_print::ExportPdf(const QString &path, QString *error) const
{
    if (!m_built) {
        if (error)
            *error = QStringLiteral("report not built");
        return false;
    }
    return m_report.exportPdf(path, error);
}

bool TFormF_print::Design()
{
    // Design needs a layout file name and a built template with columns.
    if (LayoutPath().isEmpty() || m_report.reportTemplate().columns.isEmpty())
        return false;
    m_report.setFileName(LayoutPath());
    if (!reportscreen::design(m_report, m_owner))
        return false;
    m_designed = true;
    // The report is prepared again so that Preview and Print show the designed layout right away.
    m_prepared = m_report.prepare();
    m_built = true;
    return true;
}
