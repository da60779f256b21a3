/*
 * Decides whether a window holds unsaved typed input and puts the shared discard question before
 * its close. An UnsavedInput window answers for itself; any other is judged by its editable grids.
 * A program-wide flag, set for a scope by UnsavedInputLetGo, makes the question answer yes without
 * asking.
 */
#include "unsavedinput.h"

#include "columneditor.h"
#include "dataset.h"
#include "discardquestion.h"
#include "grid.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace
{

// A row being edited with a changed value, or a cell's text typed and not yet written to it.
bool typedIntoGrid(const TQLCustomDBGrid &grid)
{
    const DataSet *rows = grid.GetDataSet();
    // No data set, a read-only grid, no editing option or a row not in edit state means nothing
    // was typed.
    if (!rows || grid.ReadOnly() || !(grid.Options() & dgEditing) || !rows->editing())
        return false;
    const TQLDBGridInplaceEdit *cell = grid.InplaceEditor();
    // The in-place editor's flag counts only while the editor is visible.
    return rows->modified() || (cell && cell->isVisible() && cell->Modified());
}

bool &inputLetGo()
{
    static bool letGo = false;
    return letGo;
}

class CloseQuestion : public QObject
{
public:
    explicit CloseQuestion(QWidget &window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a close of the watched window with input kept is stopped; every other event passes
        // on.
        if (watched != &m_window || event->type() != QEvent::Close ||
            !holdsUnsavedInput(m_window) || mayDropUnsavedInput(&m_window))
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget &m_window;
};

} // namespace

bool holdsUnsavedInput(const QWidget &window)
{
    if (const auto *own = dynamic_cast<const UnsavedInput *>(&window))
        return own->holdsUnsavedInput();
    const QList<TQLCustomDBGrid *> grids = window.findChildren<TQLCustomDBGrid *>();
    return std::any_of(grids.cbegin(), grids.cend(),
                       [](const TQLCustomDBGrid *grid) { return typedIntoGrid(*grid); });
}

bool mayDropUnsavedInput(QWidget *window)
{
    if (unsavedInputLetGo())
        return true;
    return Messages::askDiscard(window, QStringLiteral("数据已改变，是否不保存直接退出？"));
}

void askBeforeClosing(QWidget &window)
{
    // The filter's parent is the window, so it dies with it.
    if (!dynamic_cast<UnsavedInput *>(&window))
        window.installEventFilter(new CloseQuestion(window));
}

bool unsavedInputLetGo()
{
    return inputLetGo();
}

// Keeps the earlier value, so an inner scope ending leaves an outer one's yes in place.
UnsavedInputLetGo::UnsavedInputLetGo() : m_before(std::exchange(inputLetGo(), true)) {}

UnsavedInputLetGo::~UnsavedInputLetGo()
{
    inputLetGo() = m_before;
}
