/*
 * Dialog for editing a report template. A grid of cells is shown through DesignGridModel over
 * m_editor, with side panels for cell style, band, page setup and fields, and a preview built from
 * m_data. Structural edits call structureChanged(), which reloads the model, resets spans and
 * section sizes, and re-reads the current cell. Content edits call contentChanged(), which updates
 * the title and restarts a 300 ms timer, so the preview is rebuilt once edits pause. m_updating is
 * raised while the panels are filled from the template, so their own change signals don't write
 * values back as edits.
 */
#include "reportdesigner.h"

#include "celltext.h"
#include "celltextfit.h"
#include "designgridmodel.h"
#include "figureformat.h"
#include "messages.h"
#include "pagefit.h"
#include "pagesetupwidget.h"
#include "reportbuilder.h"
#include "reportfonts.h"
#include "reportpageview.h"
#include "reporttemplates.h"
#include "templatefields.h"
#include "templatereader.h"
#include "templatewriter.h"
#include "valueformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <set>

namespace
{

// A 20 mm column is drawn 64 pixels wide and a 10 mm row 32 pixels high.
const double PixelsPerMm = 3.2; // the grid's scale: wide enough to type in, small enough to see

const QString formatTip = QStringLiteral("capital：金额大写；#,##0.00：数字；yyyy-MM-dd：日期");

// Offered in the editable format box; the empty first choice makes formatEdited() remove the
// cell's own format.
const char *const formatChoices[] = {"",        "#,##0.00",   "0.00",         "0.####",     "0",
                                     "capital", "yyyy-MM-dd", "yyyy年M月d日", "0.00;-0.00;"};

// Each item carries an alignment flag as data, which handlers read with currentData() and
// currentChanged() finds again with findData.
QComboBox *alignmentBox(QWidget *parent,
                        std::initializer_list<std::pair<const char16_t *, int>> choices)
{
    auto *box = new QComboBox(parent);
    for (const auto &[caption, value] : choices)
        box->addItem(QString::fromUtf16(caption), value);
    return box;
}

QDoubleSpinBox *millimetreBox(double min, double max, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

} // namespace

ReportDesigner::ReportDesigner(const QString &fileName, const ReportTemplate &report,
                               const ReportData &data, QWidget *parent)
    : QDialog(parent), m_fileName(fileName), m_data(data), m_editor(report),
      m_savedTemplate(report), m_model(new DesignGridModel(m_editor, this)),
      m_grid(new QTableView(this)), m_status(new QLabel(this)), m_widthWarning(new QLabel(this)),
      m_fieldWarning(new QLabel(this))
{
    // Called before any panel or preview is built.
    reportfonts::ensureLoaded();
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Whole on a 1366×768 screen, below the title bar and above the task bar.
    resize(1260, 690);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolBar(layout);

    // Sections are fixed so their sizes come only from structureChanged(), which derives them from
    // the template's millimetres.
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);

    auto *tabs = new QTabWidget(this);
    tabs->addTab(buildCellPanel(), QStringLiteral("单元格"));
    tabs->addTab(buildBandPanel(), QStringLiteral("栏目"));
    // Filled before changed() is connected below; setPageSetup() raises its own m_updating as
    // well, so the template is not marked modified here.
    m_page = new PageSetupWidget(this);
    m_page->setPageSetup(report.page);
    tabs->addTab(m_page, QStringLiteral("页面"));
    tabs->addTab(buildFieldPanel(), QStringLiteral("字段"));

    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(tabs);
    side->addWidget(buildPreviewPanel());
    side->setStretchFactor(1, 1);
    auto *main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(m_grid);
    main->addWidget(side);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 2);
    layout->addWidget(main, 1);
    m_widthWarning->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(m_widthWarning);
    m_fieldWarning->setStyleSheet(QStringLiteral("color: #c00000"));
    m_fieldWarning->setWordWrap(true);
    layout->addWidget(m_fieldWarning);
    layout->addWidget(m_status);

    // The current cell also moves with the keyboard, so panels follow the current index rather
    // than clicks.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ReportDesigner::currentChanged);
    // An edit in the grid can change the current cell's text, so the panels re-read it before the
    // preview is scheduled.
    connect(m_model, &DesignGridModel::edited, this, [this] {
        currentChanged();
        contentChanged();
    });
    // The whole page setup is copied into the template on each change, margins and size alike.
    connect(m_page, &PageSetupWidget::changed, this, [this] {
        m_editor.setPage(m_page->pageSetup());
        contentChanged();
    });
    // Single shot and restarted by every contentChanged(), so a burst of edits builds the preview
    // once, 300 ms after the last.
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(300);
    connect(&m_previewTimer, &QTimer::timeout, this, &ReportDesigner::updatePreview);

    // The current index is still invalid here, so currentChanged() returns early; selecting cell
    // (0,0) then fills the panels, and the first preview is built at once instead of waiting for
    // the timer.
    structureChanged();
    m_grid->setCurrentIndex(m_model->index(0, 0));
    updatePreview();
}

void ReportDesigner::buildToolBar(QLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Caption and member slot pairs, so one loop connects all six commands.
    const std::pair<const char16_t *, void (ReportDesigner::*)()> commands[] = {
        {u"插入行", &ReportDesigner::insertRow},      {u"删除行", &ReportDesigner::removeRow},
        {u"插入列", &ReportDesigner::insertColumn},   {u"删除列", &ReportDesigner::removeColumn},
        {u"合并单元格", &ReportDesigner::mergeCells}, {u"取消合并", &ReportDesigner::unmergeCells},
    };
    connect(bar->addAction(QStringLiteral("保存")), &QAction::triggered, this,
            &ReportDesigner::save);
    bar->addSeparator();
    for (const auto &[caption, slot] : commands)
        connect(bar->addAction(QString::fromUtf16(caption)), &QAction::triggered, this, slot);
    bar->addSeparator();
    // The restore command is only offered when a shipped template with this file's name exists.
    if (QFile::exists(shippedFile())) {
        connect(bar->addAction(QStringLiteral("恢复自带格式")), &QAction::triggered, this,
                &ReportDesigner::restoreShipped);
        bar->addSeparator();
    }
    connect(bar->addAction(QStringLiteral("关闭")), &QAction::triggered, this,
            &ReportDesigner::reject);
    layout->addWidget(bar);
}

QWidget *ReportDesigner::buildCellPanel()
{
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    m_text = new QPlainTextEdit(panel);
    m_text->setMaximumHeight(70);
    m_text->setPlaceholderText(QStringLiteral("文字，字段写在方括号中，如 [发料单明细表.sl]"));
    form->addRow(QStringLiteral("内容"), m_text);
    m_format = new QComboBox(panel);
    m_format->setEditable(true);
    for (const char *choice : formatChoices)
        m_format->addItem(QString::fromUtf8(choice));
    m_format->setToolTip(formatTip);
    form->addRow(QStringLiteral("格式"), m_format);
    m_font = new QFontComboBox(panel);
    m_size = new QDoubleSpinBox(panel);
    m_size->setRange(4, 72);
    m_size->setDecimals(1);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_font, 1);
    fontRow->addWidget(m_size);
    form->addRow(QStringLiteral("字体"), fontRow);
    m_bold = new QCheckBox(QStringLiteral("粗体"), panel);
    m_italic = new QCheckBox(QStringLiteral("斜体"), panel);
    m_underline = new QCheckBox(QStringLiteral("下划线"), panel);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), panel);
    m_shrink = new QCheckBox(QStringLiteral("缩小字体填充"), panel);
    auto *flags = new QHBoxLayout;
    for (QCheckBox *box : {m_bold, m_italic, m_underline, m_wrap, m_shrink})
        flags->addWidget(box);
    form->addRow(QString(), flags);
    m_align = alignmentBox(panel, {{u"左对齐", int(Qt::AlignLeft)},
                                   {u"居中", int(Qt::AlignHCenter)},
                                   {u"右对齐", int(Qt::AlignRight)}});
    m_valign = alignmentBox(panel, {{u"靠上", int(Qt::AlignTop)},
                                    {u"垂直居中", int(Qt::AlignVCenter)},
                                    {u"靠下", int(Qt::AlignBottom)}});
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(m_align);
    alignRow->addWidget(m_valign);
    form->addRow(QStringLiteral("对齐"), alignRow);
    auto *borderRow = new QHBoxLayout;
    // Each box captures its own border bit. value_or(0) starts an unset border from none: with
    // left and top set, turning on the right box gives left|top|right, and turning off top clears
    // only that bit.
    const int sides[] = {BorderLeft, BorderTop, BorderRight, BorderBottom};
    const QStringList sideNames{QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                                QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(sideNames.at(i), panel);
        m_borders.append(box);
        borderRow->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, side = sides[i]](bool on) {
            applyStyle([&](StyleSpec &spec) {
                int current = spec.borders.value_or(0);
                spec.borders = on ? current | side : current & ~side;
            });
        });
    }
    form->addRow(QStringLiteral("边框"), borderRow);
    m_rowHeight = millimetreBox(0.5, 500, panel);
    m_columnWidth = millimetreBox(1, 1000, panel);
    form->addRow(QStringLiteral("行高"), m_rowHeight);
    form->addRow(QStringLiteral("列宽"), m_columnWidth);

    connect(m_text, &QPlainTextEdit::textChanged, this, &ReportDesigner::textEdited);
    connect(m_format, &QComboBox::editTextChanged, this, &ReportDesigner::formatEdited);
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        applyStyle([&](StyleSpec &spec) { spec.font = font.family(); });
    });
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [this](double size) { applyStyle([&](StyleSpec &spec) { spec.size = size; }); });
    // Pointers to StyleSpec members let one loop connect all five flag boxes; a toggle sets that
    // optional to true or false for every selected cell.
    const std::pair<QCheckBox *, std::optional<bool> StyleSpec::*> flagBoxes[] = {
        {m_bold, &StyleSpec::bold},           {m_italic, &StyleSpec::italic},
        {m_underline, &StyleSpec::underline}, {m_wrap, &StyleSpec::wrap},
        {m_shrink, &StyleSpec::shrink},
    };
    for (const auto &[box, member] : flagBoxes) {
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
            applyStyle([&](StyleSpec &spec) { spec.*member = on; });
        });
    }
    // activated fires only on a choice made by the user, so setCurrentIndex() in currentChanged()
    // does not write an alignment back.
    connect(m_align, &QComboBox::activated, this, [this] {
        applyStyle([&](StyleSpec &spec) {
            spec.align = Qt::Alignment::fromInt(m_align->currentData().toInt());
        });
    });
    connect(m_valign, &QComboBox::activated, this, [this] {
        applyStyle([&](StyleSpec &spec) {
            spec.valign = Qt::Alignment::fromInt(m_valign->currentData().toInt());
        });
    });
    // Heights and widths are ignored while m_updating is raised, which happens when
    // currentChanged() shows the current row's values. Otherwise the height goes to the template
    // row behind the grid row, and structureChanged() resizes the grid.
    connect(m_rowHeight, &QDoubleSpinBox::valueChanged, this, [this](double height) {
        if (m_updating || !m_grid->currentIndex().isValid())
            return;
        m_editor.setRowHeight(m_grid->currentIndex().row(), height);
        structureChanged();
    });
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        if (m_updating || !m_grid->currentIndex().isValid())
            return;
        m_editor.setColumnWidth(m_grid->currentIndex().column(), width);
        structureChanged();
    });
    return panel;
}

QWidget *ReportDesigner::buildBandPanel()
{
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    m_bandName = new QLabel(panel);
    form->addRow(QStringLiteral("当前栏目"), m_bandName);
    m_dataSet = new QComboBox(panel);
    m_dataSet->setEditable(true);
    m_dataSet->addItems(m_data.dataSetNames());
    form->addRow(QStringLiteral("数据集"), m_dataSet);
    m_groupField = new QComboBox(panel);
    m_groupField->setEditable(true);
    form->addRow(QStringLiteral("分组字段"), m_groupField);
    m_newBandKind = new QComboBox(panel);
    // BandKind is kept as int item data and read back in addBand().
    for (BandKind kind : bandkind::all())
        m_newBandKind->addItem(bandkind::caption(kind), int(kind));
    auto *add = new QPushButton(QStringLiteral("添加栏目"), panel);
    auto *remove = new QPushButton(QStringLiteral("删除当前栏目"), panel);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_newBandKind, 1);
    addRow->addWidget(add);
    form->addRow(QStringLiteral("新栏目"), addRow);
    form->addRow(QString(), remove);
    auto *note = new QLabel(
        QStringLiteral(
            "明细栏目对数据集的每一行打印一次；分组头、分组尾紧挨着明细栏目，"
            "其中的 [sum(数据集.字段)] 只汇总本组的行。页眉、页脚中的汇总只算本页的行。"),
        panel);
    note->setWordWrap(true);
    form->addRow(note);
    connect(m_dataSet, &QComboBox::editTextChanged, this, &ReportDesigner::bandDataEdited);
    connect(m_groupField, &QComboBox::editTextChanged, this, &ReportDesigner::bandDataEdited);
    connect(add, &QPushButton::clicked, this, &ReportDesigner::addBand);
    connect(remove, &QPushButton::clicked, this, &ReportDesigner::removeBand);
    return panel;
}

QWidget *ReportDesigner::buildFieldPanel()
{
    m_fields = new QTreeWidget(this);
    m_fields->setHeaderLabel(QStringLiteral("双击把字段放入当前单元格"));
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::insertField);
    fillFields();
    return m_fields;
}

void ReportDesigner::fillFields()
{
    // Group items carry no data, so insertField() ignores a double click on one; each entry's
    // UserRole data is the exact text put into the cell.
    auto group = [this](const QString &caption) {
        auto *item = new QTreeWidgetItem(m_fields, {caption});
        item->setExpanded(true);
        return item;
    };
    auto entry = [](QTreeWidgetItem *parent, const QString &caption, const QString &field) {
        auto *item = new QTreeWidgetItem(parent, {caption});
        item->setData(0, Qt::UserRole, field);
    };
    QTreeWidgetItem *variables = group(QStringLiteral("变量"));
    for (const QString &name : m_data.variableNames())
        entry(variables, name, QStringLiteral("[%1]").arg(name));
    // For a data set "a" with field "b" this lists "[count(a)]", "[a.b]" and "[sum(a.b)]".
    for (const QString &name : m_data.dataSetNames()) {
        QTreeWidgetItem *set = group(QStringLiteral("数据集 %1").arg(name));
        entry(set, QStringLiteral("行数"), QStringLiteral("[count(%1)]").arg(name));
        for (const QString &field : m_data.dataSet(name)->fieldNames()) {
            entry(set, field, QStringLiteral("[%1.%2]").arg(name, field));
            entry(set, QStringLiteral("%1 合计").arg(field),
                  QStringLiteral("[sum(%1.%2)]").arg(name, field));
        }
    }
    QTreeWidgetItem *system = group(QStringLiteral("系统"));
    entry(system, QStringLiteral("页码"), QStringLiteral("[#page]"));
    entry(system, QStringLiteral("总页数"), QStringLiteral("[#pages]"));
    entry(system, QStringLiteral("行号"), QStringLiteral("[#row]"));
}

QWidget *ReportDesigner::buildPreviewPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    auto *prior = new QPushButton(QStringLiteral("上页"), panel);
    auto *next = new QPushButton(QStringLiteral("下页"), panel);
    m_previewPage = new QLabel(panel);
    bar->addWidget(new QLabel(QStringLiteral("预览"), panel));
    bar->addStretch(1);
    bar->addWidget(m_previewPage);
    bar->addWidget(prior);
    bar->addWidget(next);
    m_preview = new ReportPageView(panel);
    m_preview->setFit(ReportPageView::Fit::Width);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    // The buttons only ask the view for another page; the label follows from pageChanged, whatever
    // page the view settles on.
    connect(prior, &QPushButton::clicked, this,
            [this] { m_preview->setPage(m_preview->page() - 1); });
    connect(next, &QPushButton::clicked, this,
            [this] { m_preview->setPage(m_preview->page() + 1); });
    connect(m_preview, &ReportPageView::pageChanged, this, [this](int page) {
        // Pages are counted from 0 in the view, so the label adds 1.
        m_previewPage->setText(QStringLiteral("第 %1 页 / 共 %2 页")
                                   .arg(page + 1)
                                   .arg(m_preview->report().pageCount()));
    });
    return panel;
}

// Fills every cell control from the current cell's text and the style m_editor resolves for it,
// plus its row height and column width. m_updating is held throughout so no control's signal is
// taken as a style edit; showCurrentBand() then updates the band panel.
void ReportDesigner::currentChanged()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const int column = current.column();
    const CellStyle style = m_editor.resolvedStyle(row, column);
    m_updating = true;
    // Replacing the text only when it differs keeps the cursor and the undo history of the text
    // box while the user is typing.
    if (m_text->toPlainText() != m_editor.cellText(row, column))
        m_text->setPlainText(m_editor.cellText(row, column));
    // A cell covered by a merge can't be typed into; insertField() checks the same enabled state.
    m_text->setEnabled(!m_editor.isCovered(row, column));
    // A figure of a kind reads by its kind: the box shows that format and takes none other.
    const Figure kind = kindOf(row, column);
    m_format->setEditText(kind == Figure::None ? style.format : figureformat::patternOf(kind));
    m_format->setEnabled(kind == Figure::None);
    m_format->setToolTip(kind == Figure::None ? formatTip
                                              : QStringLiteral("此单元格的数字是%1，按%1的格式显示")
                                                    .arg(figureformat::captionOf(kind)));
    m_font->setCurrentFont(QFont(style.font));
    m_size->setValue(style.size);
    m_bold->setChecked(style.bold);
    m_italic->setChecked(style.italic);
    m_underline->setChecked(style.underline);
    m_wrap->setChecked(style.wrap);
    m_shrink->setChecked(style.shrink);
    // The alignment is split by masks: AlignRight | AlignVCenter selects the AlignRight entry in
    // m_align and the AlignVCenter entry in m_valign.
    m_align->setCurrentIndex(m_align->findData(int(style.align & Qt::AlignHorizontal_Mask)));
    m_valign->setCurrentIndex(m_valign->findData(int(style.align & Qt::AlignVertical_Mask)));
    const int sides[] = {BorderLeft, BorderTop, BorderRight, BorderBottom};
    for (int i = 0; i < 4; ++i)
        m_borders[i]->setChecked(style.borders & sides[i]);
    // rowRef() maps the grid row to its band and the row within that band, where the height is
    // stored.
    m_rowHeight->setValue(m_editor.reportTemplate()
                              .bands.at(m_editor.rowRef(row).band)
                              .rows.at(m_editor.rowRef(row).row)
                              .height);
    m_columnWidth->setValue(m_editor.reportTemplate().columns.at(column));
    m_updating = false;
    showCurrentBand();
}

// Only a cell whose text parses into exactly one field, aggregate or name part has a kind; plain
// text, several parts or a parse error give None. A part naming no data set uses the data set of
// the cell's own band. Name parts are looked up by their text and the others by their field, and
// an unknown data set or field gives None.
Figure ReportDesigner::kindOf(int row, int column) const
{
    const std::optional<QList<TextPart>> parts = celltext::parse(m_editor.cellText(row, column));
    if (!parts || parts->size() != 1)
        return Figure::None;
    const TextPart &part = parts->first();
    if (part.kind != TextPart::Kind::Field && part.kind != TextPart::Kind::Aggregate &&
        part.kind != TextPart::Kind::Name)
        return Figure::None;
    const QString own = m_editor.band(m_editor.rowRef(row).band).dataSet;
    const ReportDataSource *source = m_data.dataSet(part.dataSet.isEmpty() ? own : part.dataSet);
    const int field =
        source ? source->fieldIndex(part.kind == TextPart::Kind::Name ? part.text : part.field)
               : -1;
    // A day keeps the format the template gives it.
    const Figure kind = field < 0 ? Figure::None : source->fieldFigure(field);
    return kind == Figure::Date ? Figure::None : kind;
}

QString ReportDesigner::shownFormat() const
{
    return m_format->currentText();
}

// The data set and group field are shown for every band but editable only for a detail band.
void ReportDesigner::showCurrentBand()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const Band &band = m_editor.band(m_editor.rowRef(current.row()).band);
    const bool detail = band.kind == BandKind::Detail;
    m_updating = true;
    m_bandName->setText(bandkind::caption(band.kind));
    m_dataSet->setEnabled(detail);
    m_groupField->setEnabled(detail);
    m_dataSet->setEditText(band.dataSet);
    // The list is rebuilt as an empty entry followed by the fields of the band's data set, if
    // m_data has it. The edit text is set afterwards because clearing and adding items would
    // replace it.
    m_groupField->clear();
    m_groupField->addItem(QString());
    if (const ReportDataSource *source = m_data.dataSet(band.dataSet))
        m_groupField->addItems(source->fieldNames());
    m_groupField->setEditText(band.groupField);
    m_updating = false;
}

// The text is stored even when it fails to parse, so the cell keeps what was typed; the status
// line shows the error, and save() refuses such a cell.
void ReportDesigner::textEdited()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_updating || !current.isValid())
        return;
    const QString text = m_text->toPlainText();
    m_editor.setCellText(current.row(), current.column(), text);
    m_model->cellChanged(current.row(), current.column());
    QString error;
    m_status->setText(celltext::parse(text, &error)
                          ? QString()
                          : QStringLiteral("当前单元格的文字有误：%1").arg(error));
    contentChanged();
}

// An invalid pattern is only reported, so a pattern half typed leaves the cell's format as it was.
void ReportDesigner::formatEdited()
{
    if (m_updating)
        return;
    const QString pattern = m_format->currentText().trimmed();
    QString error;
    if (!ValueFormat::parse(pattern, &error)) {
        m_status->setText(QStringLiteral("格式有误：%1").arg(error));
        return;
    }
    m_status->clear();
    // A pattern that trims to empty removes the cell's own format instead of storing an empty one.
    applyStyle([&](StyleSpec &spec) {
        if (pattern.isEmpty())
            spec.format.reset();
        else
            spec.format = pattern;
    });
}

// The data set and group field are written to the band of the current row. Every vertical header
// section is reported changed so the grid asks the model for its labels again.
void ReportDesigner::bandDataEdited()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_updating || !current.isValid())
        return;
    m_editor.setBandData(m_editor.rowRef(current.row()).band, m_dataSet->currentText().trimmed(),
                         m_groupField->currentText().trimmed());
    m_model->headerDataChanged(Qt::Vertical, 0, m_model->rowCount() - 1);
    contentChanged();
}

// Applies `change` to the cell that owns each selected cell, skipped while m_updating. The set
// removes duplicates: selecting all four cells of a 2×2 merge owned by (3,1) changes that one
// style once. owner() gives x as the column and y as the row, so pairs are stored row first.
void ReportDesigner::applyStyle(const std::function<void(StyleSpec &)> &change)
{
    if (m_updating)
        return;
    std::set<std::pair<int, int>> owners;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedIndexes()) {
        const QPoint owner = m_editor.owner(index.row(), index.column());
        owners.insert({owner.y(), owner.x()});
    }
    for (const auto &[row, column] : owners) {
        StyleSpec spec = m_editor.cellStyle(row, column);
        change(spec);
        m_editor.setCellStyle(row, column, spec);
        m_model->cellChanged(row, column);
    }
    contentChanged();
}

// Only entries carry data. After inserting, focus moves to the text box, whose textChanged stores
// the new text through textEdited().
void ReportDesigner::insertField(QTreeWidgetItem *item)
{
    const QString field = item->data(0, Qt::UserRole).toString();
    if (field.isEmpty() || !m_text->isEnabled())
        return;
    m_text->insertPlainText(field);
    m_text->setFocus();
}

void ReportDesigner::insertRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    m_editor.insertRow(current.row());
    structureChanged();
}

// A refused removal shows m_editor's reason and leaves the grid as it was.
void ReportDesigner::removeRow()
{
    const QModelIndex current = m_grid->currentIndex();
    QString error;
    if (!current.isValid() || !m_editor.removeRow(current.row(), &error)) {
        Messages::warning(this, error);
        return;
    }
    structureChanged();
}

// With no current cell the new 20 mm column goes at column 0.
void ReportDesigner::insertColumn()
{
    const QModelIndex current = m_grid->currentIndex();
    m_editor.insertColumn(current.isValid() ? current.column() : 0, 20);
    structureChanged();
}

void ReportDesigner::removeColumn()
{
    const QModelIndex current = m_grid->currentIndex();
    QString error;
    if (!current.isValid() || !m_editor.removeColumn(current.column(), &error)) {
        Messages::warning(this, error);
        return;
    }
    structureChanged();
}

// Only the first range of the selection is merged. With ContiguousSelection on the grid, that
// range is normally the whole block the user selected.
void ReportDesigner::mergeCells()
{
    const QItemSelection selection = m_grid->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    const QItemSelectionRange range = selection.first();
    QString error;
    if (!m_editor.merge(range.top(), range.left(), range.bottom(), range.right(), &error)) {
        Messages::warning(this, error);
        return;
    }
    structureChanged();
}

// Works from the owner, so any cell of a merged block undoes the whole merge.
void ReportDesigner::unmergeCells()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const QPoint owner = m_editor.owner(current.row(), current.column());
    m_editor.unmerge(owner.y(), owner.x());
    structureChanged();
}

// The new band is placed relative to the current row's band, or given -1 when there is no current
// cell. A new detail band is bound to the first data set m_data offers, and the first row of the
// new band becomes current.
void ReportDesigner::addBand()
{
    const auto kind = BandKind(m_newBandKind->currentData().toInt());
    const QModelIndex current = m_grid->currentIndex();
    const int band = current.isValid() ? m_editor.rowRef(current.row()).band : -1;
    QString error;
    const int added = m_editor.addBand(kind, band, &error);
    if (added < 0) {
        Messages::warning(this, error);
        return;
    }
    if (kind == BandKind::Detail && !m_data.dataSetNames().isEmpty())
        m_editor.setBandData(added, m_data.dataSetNames().first(), QString());
    structureChanged();
    m_grid->setCurrentIndex(m_model->index(m_editor.gridRow(added, 0), 0));
}

// Confirms with the band's caption before removing the band of the current row.
void ReportDesigner::removeBand()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const int band = m_editor.rowRef(current.row()).band;
    const QString question =
        QStringLiteral("确实要删除“%1”栏目吗？").arg(bandkind::caption(m_editor.band(band).kind));
    if (!Messages::askYesNo(this, question))
        return;
    m_editor.removeBand(band);
    structureChanged();
}

// Spans are cleared and set again from m_editor; only a cell that owns a span larger than 1×1 gets
// one.
void ReportDesigner::structureChanged()
{
    const QModelIndex current = m_grid->currentIndex();
    m_model->reload();
    m_grid->clearSpans();
    for (int row = 0; row < m_editor.rowCount(); ++row) {
        const TemplateEditor::RowRef ref = m_editor.rowRef(row);
        // Row heights in pixels have a floor of 18: a 4 mm row is 12.8 pixels and is drawn 18
        // high.
        m_grid->verticalHeader()->resizeSection(
            row, std::max(18, int(m_editor.band(ref.band).rows.at(ref.row).height * PixelsPerMm)));
        for (int column = 0; column < m_editor.columnCount(); ++column) {
            const QSize span = m_editor.span(row, column);
            if (span != QSize(1, 1) && !m_editor.isCovered(row, column))
                m_grid->setSpan(row, column, span.height(), span.width());
        }
    }
    for (int column = 0; column < m_editor.columnCount(); ++column)
        m_grid->horizontalHeader()->resizeSection(
            column, int(m_editor.reportTemplate().columns.at(column) * PixelsPerMm));
    // The previous current cell is clamped to the new bounds, so removing the last row moves the
    // selection to the new last row.
    if (current.isValid())
        m_grid->setCurrentIndex(
            m_model->index(std::min(current.row(), m_model->rowCount() - 1),
                           std::min(current.column(), m_model->columnCount() - 1)));
    currentChanged();
    contentChanged();
}

// Used where a change has to show at once, without waiting for the preview timer.
void ReportDesigner::refresh()
{
    structureChanged();
    updatePreview();
}

void ReportDesigner::contentChanged()
{
    updateTitle();
    m_previewTimer.start();
}

void ReportDesigner::updatePreview()
{
    // The whole report is built from the template and m_data every time, so the preview shows what
    // printing would produce.
    m_preview->setReport(ReportBuilder(m_editor.reportTemplate(), m_data).build());
    const ReportTemplate &report = m_editor.reportTemplate();
    const PageFit fit = pagefit::fit(report);
    const double width = report.columnsWidth(0, int(report.columns.size()));
    const double over = report.columnsOverflow();
    QString warning;
    // columnsOverflow() is how far the columns go past the printable width. With columns of 220 mm
    // and an overflow of 30 mm, the message gives 220.0 and a printable 190.0.
    if (over > 0)
        warning = QStringLiteral("各列宽度合计 %1 毫米，超出纸张可打印宽度 %2 毫米：")
                      .arg(QString::number(width, 'f', 1), QString::number(width - over, 'f', 1));
    // A paper change from pagefit takes the place of the shrink message. Both floor the scale:
    // 0.876 is shown as 87%.
    if (!fit.notice.isEmpty())
        warning +=
            QStringLiteral("在%1纸上字会小于 %2 磅，打印时改用%3纸，按比例缩小到 %4%。"
                           "要按原纸张打印，请减小列宽、页边距")
                .arg(pagefit::paperName(report.page))
                .arg(celltextfit::SmallestPoints)
                .arg(pagefit::paperName(fit.page), QString::number(std::floor(fit.scale * 100)));
    else if (over > 0)
        warning += QStringLiteral("打印时整张报表按比例缩小到 %1%。要按原大打印，请减小列宽、页边距"
                                  "或改用横向、更大的纸张")
                       .arg(QString::number(std::floor(fit.scale * 100)));
    m_widthWarning->setText(warning);
    m_widthWarning->setVisible(!warning.isEmpty());
    // save() asks for confirmation from this label's text, so it has to stay current after every
    // edit.
    const QStringList unknown = unknownFields();
    m_fieldWarning->setText(unknown.isEmpty()
                                ? QString()
                                : QStringLiteral("本报表没有提供这些字段，模板这样保存，打印时"
                                                 "会改用程序自带的格式：") +
                                      unknown.join(QStringLiteral("；")));
    m_fieldWarning->setVisible(!unknown.isEmpty());
}

// Reports fields m_data does not provide, leaving out those the shipped template also lacks.
// Without a readable shipped file, every unknown name is reported. Band settings are checked on a
// copy with all rows removed. Each cell not covered by a merge is then checked against its own
// band's data set and labelled with its row and column counted from 1.
QStringList ReportDesigner::unknownFields() const
{
    // Names the shipped layout uses too are not held against a design, as when it prints.
    const auto shipped = templatereader::readFile(shippedFile(), nullptr);
    const QList<templatefields::Unknown> alike =
        shipped ? templatefields::unknown(*shipped, m_data) : QList<templatefields::Unknown>();
    QStringList out;
    auto note = [&out, &alike](const QString &where, const QList<templatefields::Unknown> &found) {
        for (const templatefields::Unknown &u : templatefields::beyond(found, alike))
            out << QStringLiteral("%1%2“%3”").arg(where, u.where, u.name);
    };
    const ReportTemplate &report = m_editor.reportTemplate();
    ReportTemplate bandsOnly = report;
    for (Band &band : bandsOnly.bands)
        band.rows.clear();
    note(QString(), templatefields::unknown(bandsOnly, m_data));
    for (int row = 0; row < m_editor.rowCount(); ++row) {
        const ReportDataSource *own =
            templatefields::ownDataSet(report.bands, m_editor.rowRef(row).band, m_data);
        for (int column = 0; column < m_editor.columnCount(); ++column) {
            if (m_editor.isCovered(row, column))
                continue;
            note(QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1),
                 templatefields::unknownInText(m_editor.cellText(row, column), m_data, own));
        }
    }
    return out;
}

QString ReportDesigner::widthWarning() const
{
    return m_widthWarning->text();
}

void ReportDesigner::updateTitle()
{
    // A trailing " *" marks unsaved changes.
    setWindowTitle(QStringLiteral("报表设计 - %1%2")
                       .arg(QFileInfo(m_fileName).fileName(),
                            m_editor.isModified() ? QStringLiteral(" *") : QString()));
}

// Checks in order: every cell text must parse, and the first bad cell is selected and reported.
// Unknown fields need a yes. The template must also read back from the bytes it writes before the
// file is written.
bool ReportDesigner::save()
{
    for (int row = 0; row < m_editor.rowCount(); ++row) {
        for (int column = 0; column < m_editor.columnCount(); ++column) {
            QString cellError;
            if (celltext::parse(m_editor.cellText(row, column), &cellError))
                continue;
            m_grid->setCurrentIndex(m_model->index(row, column));
            Messages::warning(this,
                              QStringLiteral("第 %1 行第 %2 列的单元格文字有误，没有保存：\n%3")
                                  .arg(row + 1)
                                  .arg(column + 1)
                                  .arg(cellError));
            return false;
        }
    }
    // A name the report does not provide would print blank: said before it is saved.
    if (!m_fieldWarning->text().isEmpty() &&
        !Messages::askYesNo(this, m_fieldWarning->text() + QStringLiteral("\n\n仍然保存吗？")))
        return false;
    // What is saved must read back, or the next preview would find no template.
    TemplateError error;
    const QByteArray text = templatewriter::write(m_editor.reportTemplate());
    if (!templatereader::read(text, &error)) {
        Messages::warning(this, QStringLiteral("模板有错误，没有保存：\n%1").arg(error.describe()));
        return false;
    }
    QString writeError;
    if (!templatewriter::writeFile(m_editor.reportTemplate(), m_fileName, &writeError)) {
        Messages::warning(this, QStringLiteral("模板保存失败：%1").arg(writeError));
        return false;
    }
    // Only after the file is written does the designer count as saved and keep the template as the
    // saved one.
    m_saved = true;
    m_savedTemplate = m_editor.reportTemplate();
    m_editor.setUnmodified();
    updateTitle();
    // Rebuilt at once, so the width warning reported after saving matches the saved template.
    updatePreview();
    if (!m_widthWarning->text().isEmpty())
        Messages::info(this, QStringLiteral("模板已保存。\n") + m_widthWarning->text());
    return true;
}

QString ReportDesigner::shippedFile() const
{
    // Looked up by file name alone, whatever folder m_fileName is in.
    return reporttemplates::shippedPath(QFileInfo(m_fileName).fileName());
}

bool ReportDesigner::restoreShipped()
{
    const QString question =
        QStringLiteral("是否恢复为程序自带的报表格式？当前的设计在保存后被替换。");
    if (!Messages::askYesNo(this, question))
        return false;
    TemplateError error;
    const auto shipped = templatereader::readFile(shippedFile(), &error);
    if (!shipped) {
        Messages::warning(this, error.describe());
        return false;
    }
    // Replaces only the design in memory; the file changes when the user saves. The page widget
    // does not follow m_editor, so it is filled from the shipped page here.
    m_editor.replace(*shipped);
    m_page->setPageSetup(shipped->page);
    refresh();
    updateTitle();
    return true;
}

// Yes closes only when save() succeeds; No closes and drops the changes; Cancel or any other
// answer keeps the designer open.
void ReportDesigner::reject()
{
    if (m_editor.isModified()) {
        const QString question = QStringLiteral("模板已修改，关闭前是否保存？");
        switch (Messages::show(this, question, Messages::Icon::Question,
                               Messages::Buttons::YesNoCancel)) {
        case Messages::Answer::Yes:
            if (!save())
                return;
            break;
        case Messages::Answer::No:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}
