/*
 * Assembles a catalogue window from pages, each a grid over one data set, and keeps each page's
 * grid, rows, writable query and save in m_pages by index. A page whose rows are an EditableQuery
 * gets its own CatalogueSave, and saveOf finds it again by the rows' address so that removal
 * checks and takes can be installed on it. Pages of tables with figure columns also get an
 * UnreadableShown tracker, hooked into the data set's afterOpen and beforePost events. Tab
 * switches pass through pageChanged, which asks beforePageChange first and snaps back on a
 * DataSetError; the navigator follows whichever page is current.
 */
#include "catalogueframe.h"

#include "billfigures.h"
#include "datanavigator.h"
#include "dataset.h"
#include "dataseterror.h"
#include "editablequery.h"
#include "gridcolumns.h"
#include "gridcolumnsetup.h"
#include "lookupcombo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// A row is known by the first column the operator types in: "仓库名称“城南库”".
std::function<QString(const QVariantMap &)> rowNameOf(const CatalogueTable &table)
{
    // The first editable column names the row. A table whose columns are all read-only yields an
    // empty function, which addPage passes to setRowName as it is.
    const auto typed = std::find_if(table.columns.cbegin(), table.columns.cend(),
                                    [](const GridColumn &c) { return !c.readOnly; });
    if (typed == table.columns.cend())
        return {};
    // Field and caption are copied into the closure, so it does not depend on the table after this
    // returns.
    return [field = QString(typed->field),
            caption = QString(typed->caption)](const QVariantMap &values) {
        QString shown;
        // Keys are matched without case across the whole map; if several match, the last one wins,
        // and no match leaves the quotes empty. For example, caption 仓库名称 with value " 城南库 " gives
        // 仓库名称“城南库”.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                shown = it.value().toString().trimmed();
        return QStringLiteral("%1“%2”").arg(caption, shown);
    };
}

} // namespace

CatalogueFrame::CatalogueFrame(DataModule &data, const QString &caption, QWidget *parent)
    : QWidget(parent), m_data(data), m_voice(this)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_tabs = new QTabWidget(this);
    // The tab bar starts hidden; addPage shows it once a second page exists.
    m_tabs->tabBar()->hide();
    layout->addWidget(m_tabs, 1);
    m_status = new QHBoxLayout;
    m_hint = new QLabel(this);
    m_hint->setStyleSheet(QStringLiteral("color: #c00000"));
    m_status->addWidget(m_hint, 1);
    layout->addLayout(m_status);
    m_buttons = new QHBoxLayout;
    // The leading stretch keeps the buttons added later on the right.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CatalogueFrame::pageChanged);
}

TQLDBGrid *CatalogueFrame::addPage(const QString &caption, DataSet &rows,
                                   const CatalogueTable &table, TQLDBGridOptionsEx options)
{
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&rows);
    for (const GridColumn &c : table.columns)
        addGridColumn(*grid, c);
    grid->SetOptionsEx(options);
    // The page index is the count before this page is pushed, and the Ctrl+D handler captures it.
    const int page = int(m_pages.size());
    grid->OnKeyDown = [this, page](TQLCustomDBGrid &, int &key, Qt::KeyboardModifiers mods) {
        // Ctrl+D is consumed (key set to 0) only when onDeleteKey is set; otherwise the grid
        // handles the key as usual.
        if (key == Qt::Key_D && mods.testFlag(Qt::ControlModifier) && onDeleteKey) {
            key = 0;
            onDeleteKey(page);
        }
    };
    CatalogueSave *save = nullptr;
    // Only rows that are an EditableQuery get a save; for other rows both `written` and `save`
    // stay null.
    auto *written = dynamic_cast<EditableQuery *>(&rows);
    if (written) {
        // Saves live in m_saves through unique_ptr, so the raw pointer kept in the page stays
        // valid as the vector grows.
        m_saves.push_back(std::make_unique<CatalogueSave>(m_data, *written, m_voice));
        save = m_saves.back().get();
        save->setRowName(rowNameOf(table));
    }
    watchUnreadableFigures(rows, table);
    m_pages.push_back({grid, &rows, written, save});
    m_tabs->addTab(grid, caption);
    m_tabs->tabBar()->setVisible(m_pages.size() > 1);
    // A page added at the current index after the navigator exists becomes the navigator's data
    // set.
    if (m_navigator && page == m_current)
        m_navigator->SetDataSet(&rows);
    return grid;
}

// The appserver sends a stored figure that is not a number as none: the grid shows it empty, as
// if the row had none. The operator is told which rows hold one each time the page is read, and
// a row's post waits until its figure is typed.
void CatalogueFrame::watchUnreadableFigures(DataSet &rows, const CatalogueTable &table)
{
    const QString figureTable = QLatin1String(table.table);
    // Tables without figure columns get no tracker and no event hooks.
    if (billfigures::figuresOf(figureTable).isEmpty())
        return;
    // The tracker lives on the heap, so the reference the two handlers capture stays valid as
    // m_unreadable grows.
    UnreadableShown &shown = *m_unreadable.emplace_back(std::make_unique<UnreadableShown>());
    rows.events().afterOpen.add(
        [this, &shown, figureTable, key = QLatin1String(table.key)](DataSet &opened) {
            // Cleared on every open, so rows named after an earlier read are not named again.
            shown.clear();
            shown.findEach(m_data.RADO(), opened, figureTable, key);
            if (const QString told = shown.shownText(); !told.isEmpty())
                m_voice.tell(told, OperatorVoice::Tone::Error);
        });
    rows.events().beforePost.add([this, &shown](DataSet &posted) {
        // A non-empty refusal is told to the operator, and the thrown DataSetError stops the post.
        if (const QString refusal = shown.rowRefusal(m_data.RADO(), posted); !refusal.isEmpty()) {
            m_voice.tell(refusal, OperatorVoice::Tone::Error);
            throw DataSetError();
        }
    });
}

CatalogueSave *CatalogueFrame::saveOf(const DataSet &rows) const
{
    // Searches by the data set's address. It answers null for an unknown set or for a page that
    // writes nothing, and the two setters below then do nothing.
    for (const Page &page : m_pages)
        if (page.rows == &rows)
            return page.save;
    return nullptr;
}

void CatalogueFrame::setRemovalCheck(const DataSet &rows,
                                     std::function<void(const QVariant &key)> check)
{
    if (CatalogueSave *save = saveOf(rows))
        save->setRemovalCheck(std::move(check));
}

void CatalogueFrame::setTake(const DataSet &rows,
                             std::function<void(const QVariantMap &values)> take,
                             std::function<void()> gone)
{
    if (CatalogueSave *save = saveOf(rows))
        save->setTake(std::move(take), std::move(gone));
}

std::function<QString(const QString &field)> CatalogueFrame::shownIn(const DataSet &rows)
{
    // Captures `rows` by reference, so the returned function must not outlive the data set. A
    // missing field gives an empty string.
    return [&rows](const QString &field) {
        const Field *f = rows.findField(field);
        return f ? f->asString().trimmed() : QString();
    };
}

TQLDBLookupComboBox *CatalogueFrame::addLookupCombo(int page, const QString &field,
                                                    const QString &listFields, int dropDownRows,
                                                    int dropDownWidth)
{
    TQLDBGrid *onGrid = grid(page);
    auto *combo = new TQLDBLookupComboBox(onGrid);
    combo->hide();
    combo->SetDataSource(&rows(page));
    combo->SetDataField(field);
    combo->SetListField(listFields);
    // Index 1 makes the second list field the one shown and searched; the first is the key.
    combo->SetListFieldIndex(1);
    combo->SetSearchType(stAuto);
    combo->SetVisibleButtons(lbSetNull);
    // 0 keeps the combo's own row count. The width is set whatever its value.
    if (dropDownRows > 0)
        combo->SetDropDownRows(dropDownRows);
    combo->SetDropDownWidth(dropDownWidth);
    // Every column of that field, matched without case, gets the combo as its editor. The combo
    // itself starts hidden.
    for (int i = 0; i < onGrid->Columns().Count(); ++i) {
        TQLColumn *column = onGrid->Columns()[i];
        if (column->FieldName().compare(field, Qt::CaseInsensitive) == 0) {
            column->SetControlType(ctCustomControl);
            column->SetCustomControl(combo);
        }
    }
    return combo;
}

TDataNavigator *CatalogueFrame::addNavigator()
{
    m_navigator = new TDataNavigator(this);
    // The navigator starts on the current page when pages exist; addPage and pageChanged keep it
    // in step later.
    if (!m_pages.empty())
        m_navigator->SetDataSet(m_pages[std::size_t(m_current)].rows);
    // Placed at the left of the status row, before the hint.
    m_status->insertWidget(0, m_navigator);
    return m_navigator;
}

void CatalogueFrame::setHint(const QString &hint)
{
    m_hint->setText(hint);
}

QPushButton *CatalogueFrame::addButton(const QString &caption, std::function<void()> action)
{
    auto *button = new QPushButton(caption, this);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    m_buttons->addWidget(button);
    return button;
}

void CatalogueFrame::setCurrentPage(int page)
{
    m_tabs->setCurrentIndex(page);
}

void CatalogueFrame::appendRow(int page)
{
    DataSet &ds = rows(page);
    // A data set that is not open gets no row and no message.
    if (ds.active())
        guarded([&ds] { ds.append(); });
}

bool CatalogueFrame::guarded(const std::function<void()> &action, Messages::Icon icon)
{
    // Only DataSetError is caught; other exceptions pass through. A refusal with an empty message
    // is silent but still answers false.
    try {
        action();
        return true;
    } catch (const DataSetError &e) {
        if (!e.message().isEmpty())
            Messages::show(this, e.message(), icon);
        return false;
    }
}

bool CatalogueFrame::saveList(int page)
{
    EditableQuery *written = writtenRows(page);
    // Answers false for a page that writes nothing, or when either step throws a DataSetError,
    // which is shown as a warning.
    return written && guarded(
                          [written] {
                              written->checkBrowseMode();
                              written->applyUpdates();
                          },
                          Messages::Icon::Warning);
}

void CatalogueFrame::pageChanged(int to)
{
    // m_reverting guards the snap-back below, because setCurrentIndex(from) emits currentChanged
    // again and must not rerun the check. A negative index and the page already current are
    // ignored.
    if (m_reverting || to < 0 || to == m_current)
        return;
    const int from = m_current;
    const bool allowed = guarded([&] {
        if (beforePageChange)
            beforePageChange(from, to);
    });
    if (!allowed) {
        m_reverting = true;
        m_tabs->setCurrentIndex(from);
        m_reverting = false;
        return;
    }
    // m_current changes only once the switch is allowed.
    m_current = to;
    if (m_navigator)
        m_navigator->SetDataSet(m_pages[std::size_t(to)].rows);
}
