/*
 * An in-place cell editor built from a frameless frame that holds a line edit, a tool button on
 * its right and a popup list. Key presses on the edit and the list pass through eventFilter to
 * EditKey or ListKey. Keys that move around the grid go to the grid's KeyDown, and the rest stay
 * in the text. Depending on the edit style, the button either emits editButtonClicked or opens and
 * closes the list. Typing, TypeText and CloseUp share m_modified, so editingStarted fires once per
 * shown value until SetText clears it.
 */
#include "columneditor.h"

#include "gbkvalidator.h"
#include "grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

TQLDBGridInplaceEdit::TQLDBGridInplaceEdit(TQLCustomDBGrid *grid, QWidget *parent)
    : QFrame(parent), m_grid(grid), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)),
      m_list(new QListWidget(this))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    m_edit->setFrame(false);
    // The filter lets eventFilter see the edit's key presses before the line edit handles them.
    m_edit->installEventFilter(this);
    // Focus given to the frame lands in the line edit.
    setFocusProxy(m_edit);
    // The button never takes focus, so clicking it keeps the edit's focus and selection.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClicked(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        // The guard ignores any change made while SetText is running.
        if (m_settingText)
            return;
        // Only the first change after a value is shown emits editingStarted; later edits just keep
        // m_modified true.
        const bool first = !m_modified;
        m_modified = true;
        if (first)
            emit editingStarted();
    });
    // As a Qt::Popup the list is its own top-level window, so DropDown places it in global
    // coordinates.
    m_list->setWindowFlags(Qt::Popup);
    m_list->installEventFilter(this);
    m_list->hide();
    // A click takes the clicked entry as the text.
    connect(m_list, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
}

TQLDBGridInplaceEdit::~TQLDBGridInplaceEdit() = default;

void TQLDBGridInplaceEdit::SetEditStyle(TEditStyle style)
{
    m_style = style;
    m_button->setVisible(style != esSimple);
    if (style == esEllipsis) {
        m_button->setText(QStringLiteral("..."));
        m_button->setArrowType(Qt::NoArrow);
    } else {
        m_button->setText(QString());
        m_button->setArrowType(Qt::DownArrow);
    }
    // Leaving the pick-list style closes an open list without taking its entry.
    if (style != esPickList)
        CloseUp(false);
    Layout();
}

void TQLDBGridInplaceEdit::SetPickItems(const QStringList &items)
{
    m_items = items;
    m_list->clear();
    m_list->addItems(items);
}

void TQLDBGridInplaceEdit::SetMaxBytes(int maxBytes)
{
    // The old validator is deleted before it is replaced; a maxBytes of 0 or below leaves no
    // validator, so there is no limit.
    delete m_edit->validator();
    m_edit->setValidator(maxBytes > 0 ? new GbkLengthValidator(maxBytes, m_edit) : nullptr);
}

QString TQLDBGridInplaceEdit::Text() const
{
    return m_edit->text();
}

void TQLDBGridInplaceEdit::SetText(const QString &text)
{
    // The text set here is the field's value, so it is not counted as the operator's edit and
    // m_modified ends false.
    m_settingText = true;
    m_edit->setText(text);
    m_settingText = false;
    m_modified = false;
}

void TQLDBGridInplaceEdit::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

bool TQLDBGridInplaceEdit::ReadOnly() const
{
    return m_edit->isReadOnly();
}

void TQLDBGridInplaceEdit::SelectAll()
{
    m_edit->selectAll();
}

void TQLDBGridInplaceEdit::Deselect()
{
    m_edit->deselect();
    // end(false) puts the caret after the last character without selecting anything.
    m_edit->end(false);
}

void TQLDBGridInplaceEdit::TypeText(const QString &text)
{
    // A read-only edit takes no typed text and stays unmodified.
    if (m_edit->isReadOnly())
        return;
    m_edit->insert(text);
    const bool first = !m_modified;
    m_modified = true;
    if (first)
        emit editingStarted();
}

bool TQLDBGridInplaceEdit::ListVisible() const
{
    return m_list->isVisible();
}

void TQLDBGridInplaceEdit::DropDown()
{
    // The list opens only in the pick-list style, when it is not already open and the text is
    // editable.
    if (m_style != esPickList || m_list->isVisible() || m_edit->isReadOnly())
        return;
    // The entry that matches the current text exactly is highlighted, or else the first entry.
    const QList<QListWidgetItem *> same = m_list->findItems(m_edit->text(), Qt::MatchExactly);
    m_list->setCurrentItem(same.isEmpty() ? m_list->item(0) : same.first());
    // The height fits 1 to 7 rows. For example, 12 items with a row hint of 16 and a frame of 1
    // give 7*16+2 = 114 pixels, and the rest scroll.
    const int rows = qBound(1, m_list->count(), 7);
    const int height = rows * qMax(1, m_list->sizeHintForRow(0)) + 2 * m_list->frameWidth();
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen *screen = this->screen()) {
        // If the list would run past the bottom of the screen's available area, it opens above the
        // editor instead.
        if (below.y() + height > screen->availableGeometry().bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    }
    m_list->setGeometry(QRect(below, QSize(qMax(width(), 60), height)));
    m_list->show();
    m_list->setFocus();
}

void TQLDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!m_list->isVisible())
        return;
    m_list->hide();
    // The text is replaced only when the list is accepted, an entry is highlighted, the edit is
    // writable and the entry differs, so picking the same value leaves it unmodified.
    if (accept && m_list->currentItem() && !m_edit->isReadOnly() &&
        m_list->currentItem()->text() != m_edit->text()) {
        m_edit->setText(m_list->currentItem()->text());
        const bool first = !m_modified;
        m_modified = true;
        if (first)
            emit editingStarted();
        m_edit->selectAll();
    }
    // Focus goes back to the edit whether or not the entry was taken.
    m_edit->setFocus();
}

void TQLDBGridInplaceEdit::ButtonClicked()
{
    if (m_style == esEllipsis)
        emit editButtonClicked();
    else if (m_list->isVisible())
        CloseUp(false);
    else
        DropDown();
}

void TQLDBGridInplaceEdit::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Layout();
}

void TQLDBGridInplaceEdit::Layout()
{
    // The button is min(height+2, 18) wide. A height of 20 gives 18 and a height of 12 gives 14;
    // the simple style gives 0, so the edit fills the frame.
    const int button = m_style == esSimple ? 0 : qMin(height() + 2, 18);
    m_edit->setGeometry(0, 0, width() - button, height());
    m_button->setGeometry(width() - button, 0, button, height());
}

bool TQLDBGridInplaceEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Events other than key presses pass through unchanged.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_list)
        return ListKey(key);
    if (watched == m_edit)
        return EditKey(key);
    return QFrame::eventFilter(watched, event);
}

bool TQLDBGridInplaceEdit::ListKey(QKeyEvent *event)
{
    // The keypad modifier is stripped so keypad keys compare equal to the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        return true;
    case Qt::Key_Escape:
        CloseUp(false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Up/Down takes the entry; plain arrows return false so the list moves its highlight.
        if (mods == Qt::AltModifier) {
            CloseUp(true);
            return true;
        }
        return false;
    case Qt::Key_F4:
        CloseUp(true);
        return true;
    default:
        return false;
    }
}

// Which keys leave the text for the grid follows the grid's editing rules:
// with the editor always shown the arrows at the ends of the text move on to
// the neighbouring cells, otherwise they stay in the text.
bool TQLDBGridInplaceEdit::EditKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool forward = m_grid->Options().testFlag(dgAlwaysShowEditor);
    const int length = int(m_edit->text().size());
    // With no selection, start and end are both the caret position.
    const int start =
        m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    const int end = m_edit->hasSelectedText() ? m_edit->selectionEnd() : start;
    // With "abc" fully selected, start is 0 and end is 3, so leftSide and rightSide are both true.
    // A selection from 1 to 3 gives neither.
    const bool leftSide = start == 0 && (end == 0 || end == length);
    const bool rightSide = (start == 0 || end == start) && end == length;
    auto toGrid = [&](int key) {
        // Returning true stops the line edit from also acting on a key the grid took.
        m_grid->KeyDown(key, mods);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods.testFlag(Qt::AltModifier) && m_style == esPickList) {
            DropDown();
            return true;
        }
        // Up and Down always go to the grid unless they open the list.
        return toGrid(event->key());
    case Qt::Key_F4:
        if (m_style == esPickList) {
            DropDown();
            return true;
        }
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        return toGrid(event->key());
    case Qt::Key_Insert:
        // Only a plain Insert goes to the grid.
        if (mods == Qt::NoModifier)
            return toGrid(event->key());
        return false;
    case Qt::Key_Left:
    case Qt::Key_Home:
        if (forward && (ctrl || leftSide))
            return toGrid(event->key());
        return false;
    case Qt::Key_Right:
    case Qt::Key_End:
        if (forward && (ctrl || rightSide))
            return toGrid(event->key());
        return false;
    case Qt::Key_F2:
        Deselect();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backtab is sent as Tab with its modifiers, so the grid sees Shift and picks the
        // direction.
        if (mods.testFlag(Qt::AltModifier))
            return false;
        return toGrid(Qt::Key_Tab);
    case Qt::Key_Delete:
        // Only Ctrl+Delete goes to the grid; plain Delete erases text.
        if (ctrl)
            return toGrid(event->key());
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter acts as the ellipsis button; any other Enter goes to the grid as Return.
        if (ctrl && m_style == esEllipsis) {
            emit editButtonClicked();
            return true;
        }
        return toGrid(Qt::Key_Return);
    default:
        return false;
    }
}
