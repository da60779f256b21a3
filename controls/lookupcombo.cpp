/*
 * Implements the drop-down lookup combo in two layers, plus the small widgets they use.
 * TQLCustomDBLookupComboBox paints the text and a button, fills a popup list from the list data
 * set, puts it below or above the combo and closes it on Enter, Esc, a click elsewhere (seen by an
 * application event filter), loss of focus or hiding. The chosen key is written only when closing
 * accepts. TQLDBLookupComboBox adds a line edit whose typing opens the list and searches it, a
 * panel of buttons under the list and a prompt above the combo. In smFilter it swaps the list data
 * set's filter handler while the list is open and hands the old one back when it closes.
 */
#include "lookupcombo.h"

#include "dataseterror.h"
#include "field.h"
#include "popuplist.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace
{

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsSearchKey(int key)
{
    // EditKeyDown turns F4 into stNormal, F5 into stWBM and F3 into stAuto.
    return key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F5;
}

// Moving the data set and writing the field can be refused by the window's
// rules; an exception must not leave the widget's event handler.
template <typename Action> void Quietly(Action action)
{
    // Only DataSetError is swallowed; any other exception goes on to the caller.
    try {
        action();
    } catch (const DataSetError &) {
    }
}

// One popup button: the flag that shows it, its caption, a theme icon name and the style pixmap
// used when the theme has no such icon.
struct ButtonInfo {
    TLookupWindowBtn member;
    const char *caption;
    const char *themeIcon;
    QStyle::StandardPixmap fallback;
};

// The order here is the buttons' order from left to right, their index in m_buttons and the index
// given to PopupButtonClick.
const ButtonInfo buttonInfo[3] = {
    {lbNew, "新建", "document-new", QStyle::SP_FileIcon},
    {lbEdit, "编辑", "document-edit", QStyle::SP_FileDialogDetailedView},
    {lbSetNull, "置空", "edit-clear", QStyle::SP_DialogResetButton},
};

} // namespace

// ---- the drop-down combo ----

TQLCustomDBLookupComboBox::TQLCustomDBLookupComboBox(QWidget *parent) : TQLDBLookupControl(parent)
{
    setAttribute(Qt::WA_Hover);
    // One line of text high, as a combo box: a bar taller than its line leaves it so.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(145, sizeHint().height());
}

TQLCustomDBLookupComboBox::~TQLCustomDBLookupComboBox()
{
    // The application event filter goes first, so no event reaches a half-destroyed combo.
    WatchOutside(false);
    // The list calls back into the combo; it goes first.
    delete m_popupList;
    m_popupList = nullptr;
}

void TQLCustomDBLookupComboBox::SetCtl3D(bool on)
{
    m_ctl3D = on;
    // The parts inside the frame are laid out again.
    QResizeEvent relayout(size(), size());
    QCoreApplication::sendEvent(this, &relayout);
    // sizeHint depends on the border size, so layouts are told to ask again.
    updateGeometry();
    update();
}

int TQLCustomDBLookupComboBox::GetBorderSize() const
{
    // Both sides together; the drawing and layout code uses half of it per side, 2 or 1 pixels.
    return m_ctl3D ? 4 : 2;
}

int TQLCustomDBLookupComboBox::ButtonWidth() const
{
    // The button is as wide as a scroll bar in the current style.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QRect TQLCustomDBLookupComboBox::ButtonRect() const
{
    const int border = GetBorderSize() / 2;
    // Inside the frame at the right: width 145, Ctl3D and a 16-pixel extent give x = 145 - 2 - 16
    // = 127, y = 2 and height = height() - 4.
    return QRect(width() - border - ButtonWidth(), border, ButtonWidth(), height() - 2 * border);
}

int TQLCustomDBLookupComboBox::WidthForTexts() const
{
    // Only the first 500 view rows are measured, so a long list costs no more than that.
    constexpr int RecordsMeasured = 500;
    int widest = 0;
    DataSet *list = ListDataSet();
    if (const Field *shown = DisplayField(); shown && ListActive() && list)
        for (int r = 0; r < qMin(list->viewRowCount(), RecordsMeasured); ++r) {
            DataSet::RecordScope reading(*list, r);
            widest = qMax(widest, fontMetrics().horizontalAdvance(shown->displayText()));
        }
    // Text width plus frame, button and 8 pixels of room.
    return widest + GetBorderSize() + ButtonWidth() + 8;
}

QSize TQLCustomDBLookupComboBox::sizeHint() const
{
    // One text line plus the frame and 4 pixels; 145 wide by default.
    return QSize(145, GetTextHeight() + GetBorderSize() + 4);
}

QSize TQLCustomDBLookupComboBox::minimumSizeHint() const
{
    // Just room for the button, the frame and a little text, still one line high.
    return QSize(ButtonWidth() + GetBorderSize() + 8, sizeHint().height());
}

TQLDBLookupListBox *TQLCustomDBLookupComboBox::PopupList()
{
    // Made on first use; CreatePopupList lets a subclass choose the list's type. A mouse release
    // on the list reaches ListMouseUp, which closes it.
    if (!m_popupList) {
        m_popupList = CreatePopupList();
        m_popupList->OnMouseUp = [this](TQLDBLookupListBox &, QMouseEvent *event) {
            ListMouseUp(event);
        };
    }
    return m_popupList;
}

TQLDBLookupListBox *TQLCustomDBLookupComboBox::CreatePopupList()
{
    return new TQLPopupDataList(this);
}

int TQLCustomDBLookupComboBox::PopupListFieldIndex() const
{
    return ListFieldIndex();
}

bool TQLCustomDBLookupComboBox::IsDropDownPart(const QWidget *widget) const
{
    // The list and every widget inside it count as part of the drop-down, so eventFilter does not
    // close the list for clicks on them.
    return widget && m_popupList && (widget == m_popupList || m_popupList->isAncestorOf(widget));
}

QRect TQLCustomDBLookupComboBox::ScreenRect() const
{
    const QScreen *s = screen();
    // Without a screen a 65536-pixel square is used, so the list is never moved above for lack of
    // room.
    return s ? s->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
}

QPoint TQLCustomDBLookupComboBox::AlignedListLeft(int listWidth) const
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    TDropDownAlign align = m_dropDownAlign;
    // In a right-to-left layout left and right swap; centred stays centred.
    if (layoutDirection() == Qt::RightToLeft && align != daCenter)
        align = align == daLeft ? daRight : daLeft;
    int x = origin.x();
    // Combo at x 100, 145 wide, list 200 wide: daRight gives 45, daCenter gives 100 + (-55) / 2 =
    // 73.
    if (align == daRight)
        x = origin.x() + width() - listWidth;
    else if (align == daCenter)
        x = origin.x() + (width() - listWidth) / 2;
    return QPoint(x, origin.y());
}

void TQLCustomDBLookupComboBox::PositionPopup()
{
    TQLDBLookupListBox *list = PopupList();
    const QPoint at = AlignedListLeft(list->width());
    int y = at.y() + height();
    // Below the combo unless the list would run past the screen's usable bottom, then above it;
    // bottom() + 1 because QRect::bottom is the last row inside.
    if (y + list->height() > ScreenRect().bottom() + 1)
        y = at.y() - list->height();
    list->move(at.x(), y);
}

void TQLCustomDBLookupComboBox::DropDown()
{
    if (m_listVisible || !ListActive())
        return;
    if (OnDropDown)
        OnDropDown(*this);
    // The window may have reopened or closed the list on the way.
    DataSet *list = ListDataSet();
    if (!ListActive() || !list)
        return;
    TQLDBLookupListBox *popup = PopupList();
    QPalette pal = popup->palette();
    // The list takes the combo's base colour and font, so it reads as part of the combo.
    pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    popup->setPalette(pal);
    popup->setFont(font());
    // A combo whose field cannot be changed shows its list read only.
    popup->SetReadOnly(!CanModify());
    const int records = list->recordCount();
    // The record count when smaller than m_dropDownRows, else m_dropDownRows: 3 records and 8 rows
    // give 3, and 0 records also give 8.
    const int rows = records > 0 && records < m_dropDownRows ? records : m_dropDownRows;
    QStringList names;
    for (const Field *f : ListFields())
        names.append(f->name());
    popup->SetKeyField(KeyField());
    // The list fields go to the popup as their names joined by ';'.
    popup->SetListField(names.join(u';'));
    popup->SetListFieldIndex(PopupListFieldIndex());
    popup->SetListSource(list);
    popup->SetKeyValue(KeyValue());
    popup->SetRowCount(rows);
    // Every column shows whole, however narrow the box or the width the window gave.
    popup->resize(qMin(qMax(m_dropDownWidth > 0 ? m_dropDownWidth : width(), popup->WholeWidth()),
                       ScreenRect().width()),
                  popup->height());
    // Set before PositionPopup, because TQLDBLookupComboBox's positioning does nothing unless
    // ListVisible().
    m_listVisible = true;
    PositionPopup();
    popup->show();
    WatchOutside(true);
    update();
}

void TQLCustomDBLookupComboBox::CloseUp(bool accept)
{
    if (!m_listVisible)
        return;
    // Ends a grab left over from a press on the button.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_tracking = false;
    // Back to the combo, unless the focus has gone elsewhere already.
    QWidget *focus = QApplication::focusWidget();
    if ((!focus || focus == this || isAncestorOf(focus)) && isVisible() && isEnabled() &&
        focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    // The key is read before the list is hidden and loses its source, and written only after the
    // combo counts as closed, so an error while writing it finds the list already shut.
    TQLDBLookupListBox *popup = PopupList();
    const QVariant chosen = popup->KeyValue();
    popup->hide();
    popup->SetListSource(nullptr);
    m_listVisible = false;
    WatchOutside(false);
    update();
    SetTypedText(QString());
    // Only an accepting close by a combo that may change its field writes the key.
    if (accept && CanModify())
        SelectKeyValue(chosen);
    if (OnCloseUp)
        OnCloseUp(*this);
}

void TQLCustomDBLookupComboBox::ListMouseUp(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release inside the list accepts the row under it; one outside closes without choosing.
    const bool inside = PopupList()->rect().contains(event->position().toPoint());
    Guarded([&] { CloseUp(inside); });
}

void TQLCustomDBLookupComboBox::WatchOutside(bool on)
{
    // Installing or removing twice does nothing, so the filter is in place at most once.
    if (on == m_watching)
        return;
    m_watching = on;
    // Clicks anywhere else close the list, and it moves with the window.
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool TQLCustomDBLookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only acts while the list is open; everything else goes on unchanged.
    if (!m_listVisible || !watched->isWidgetType())
        return TQLDBLookupControl::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        // A press on any widget outside the combo and the drop-down closes without choosing; the
        // press still goes on to that widget.
        if (widget != this && !isAncestorOf(widget) && !IsDropDownPart(widget))
            Guarded([&] { CloseUp(false); });
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window moved, or a grid moved the combo to another cell.
        if (widget == window() || widget == this)
            PositionPopup();
        break;
    default:
        break;
    }
    // Nothing is eaten: every event goes on to the base filter and its target.
    return TQLDBLookupControl::eventFilter(watched, event);
}

void TQLCustomDBLookupComboBox::ComboKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    DataSet *list = ListDataSet();
    if (ListActive() && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Alt with Up or Down opens or closes the list, and closing this way accepts.
        if (modifiers & Qt::AltModifier) {
            if (m_listVisible)
                CloseUp(true);
            else
                DropDown();
            key = 0;
        } else if (!m_listVisible) {
            // With the list closed, Up and Down step through the list from the current key's
            // record and write the new key at once; when the key is not found the first record is
            // taken.
            if (!list->isEmpty()) {
                if (!LocateKey())
                    list->first();
                else
                    list->moveBy(key == Qt::Key_Up ? -1 : 1);
                SelectKeyValue(GetKeyField()->value());
            }
            // key = 0 tells keyPressEvent that the key was used.
            key = 0;
        }
    }
    // Any other key while the list is open goes to the list.
    if (key != 0 && m_listVisible)
        PopupList()->ListKeyDown(key, modifiers);
}

void TQLCustomDBLookupComboBox::KeyValueChanged()
{
    // The text and alignment come from the display field of the key's record; no match gives empty
    // text, left aligned.
    if (ListActive() && LocateKey()) {
        m_text = DisplayField()->displayText();
        m_alignment = DisplayField()->alignment();
    } else {
        m_text.clear();
        m_alignment = Qt::AlignLeft;
    }
    update();
}

void TQLCustomDBLookupComboBox::UpdateListFields()
{
    // The new fields may change the display field, so the shown text is read again.
    TQLDBLookupControl::UpdateListFields();
    KeyValueChanged();
}

void TQLCustomDBLookupComboBox::ListSourceDestroyed()
{
    // Hidden directly rather than through CloseUp, so no key is read from the list, no focus is
    // moved and OnCloseUp is not called.
    if (m_listVisible) {
        m_listVisible = false;
        WatchOutside(false);
        if (m_popupList)
            m_popupList->hide();
    }
    TQLDBLookupControl::ListSourceDestroyed();
}

// ---- events of the drop-down combo ----

void TQLCustomDBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // An open list takes Enter, which accepts, and Esc, which does not, before the base class sees
    // them.
    if (m_listVisible && (IsEnter(key) || key == Qt::Key_Escape)) {
        Guarded([&] { CloseUp(key != Qt::Key_Escape); });
        event->accept();
        return;
    }
    // The keypad flag is removed, so Alt with a keypad arrow counts like Alt with the plain arrow.
    Guarded([&] { ComboKeyDown(key, event->modifiers() & ~Qt::KeypadModifier); });
    if (key == 0) {
        event->accept();
        return;
    }
    TQLDBLookupControl::keyPressEvent(event);
}

void TQLCustomDBLookupComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TQLDBLookupControl::mousePressEvent(event);
        return;
    }
    // A press while the list is open closes it without choosing.
    if (m_listVisible) {
        Guarded([&] { CloseUp(false); });
        return;
    }
    if (!ListActive())
        return;
    setFocus(Qt::MouseFocusReason);
    // If the focus could not be taken, the list stays closed.
    if (!hasFocus())
        return;
    Guarded([&] { DropDown(); });
    // Tracking only starts when the list really opened, so press, drag and release on a row picks
    // it in one gesture.
    m_pressed = m_tracking = m_listVisible;
    update();
}

void TQLCustomDBLookupComboBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking || !m_listVisible)
        return;
    // Pressed on the button and dragged into the list: the list follows.
    TQLDBLookupListBox *list = PopupList();
    const QPoint at = list->mapFromGlobal(event->globalPosition().toPoint());
    // Only rows under the pointer are selected; the rest of the list is passed over.
    if (list->RowsRect().contains(at))
        Guarded([&] { list->SelectItemAt(at); });
}

void TQLCustomDBLookupComboBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before it is cleared; the pressed look ends on every release.
    const bool tracking = m_tracking;
    m_tracking = false;
    m_pressed = false;
    update();
    if (!tracking || !m_listVisible)
        return;
    TQLDBLookupListBox *list = PopupList();
    // A release over the list accepts; a release still on the combo after a plain click leaves the
    // list open for a second click.
    if (list->rect().contains(list->mapFromGlobal(event->globalPosition().toPoint())))
        Guarded([&] { CloseUp(true); });
}

void TQLCustomDBLookupComboBox::focusOutEvent(QFocusEvent *event)
{
    TQLDBLookupControl::focusOutEvent(event);
    // Focus taken by a popup, such as the list, keeps the list open.
    if (event->reason() != Qt::PopupFocusReason)
        Guarded([&] { CloseUp(false); });
}

void TQLCustomDBLookupComboBox::hideEvent(QHideEvent *event)
{
    // Quietly, so a refusal from the data set while hiding is dropped and the hide goes on.
    Quietly([&] { CloseUp(false); });
    TQLDBLookupControl::hideEvent(event);
}

void TQLCustomDBLookupComboBox::changeEvent(QEvent *event)
{
    // Size hints depend on the font and the style's metrics.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    TQLDBLookupControl::changeEvent(event);
}

void TQLCustomDBLookupComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.lineWidth = GetBorderSize() / 2;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

    const int border = GetBorderSize() / 2;
    if (m_paintsText) {
        const QRect textRect(border + 2, border, width() - 2 * border - ButtonWidth() - 4,
                             height() - 2 * border);
        // A focused combo with its list closed draws its text as selected.
        const bool selected = HasFocus() && !m_listVisible;
        if (selected)
            painter.fillRect(textRect, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(textRect, int(m_alignment | Qt::AlignVCenter), m_text);
    }

    // The button, pressed while held or while the list is open.
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = ButtonRect();
    // Only the pressed or raised look is drawn; the focus and hover states are cleared.
    button.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (m_pressed || m_listVisible)
        button.state |= QStyle::State_Sunken;
    else
        button.state |= QStyle::State_Raised;
    // The button looks disabled while there is no active list.
    if (!ListActive())
        button.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
    QStyleOption arrow = button;
    // The arrow is a square half the button's smaller side, centred: a 16 by 19 button gives 8.
    const int side = qMin(button.rect.width(), button.rect.height()) / 2;
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(button.rect.center());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

// ---- the parts of the lookup combo box ----

TQLLookupComboEdit::TQLLookupComboEdit(TQLDBLookupComboBox *combo)
    : QLineEdit(combo), m_combo(combo)
{
    // The combo draws the frame around the edit.
    setFrame(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

bool TQLLookupComboEdit::event(QEvent *event)
{
    // Keys the combo needs must not be taken as shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride && m_combo &&
        m_combo->WantsKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TQLLookupComboEdit::keyPressEvent(QKeyEvent *event)
{
    // true means the combo used the key; otherwise QLineEdit edits as usual.
    if (m_combo && m_combo->EditKeyDown(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TQLLookupComboEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus changes reach the combo after QLineEdit's own handling.
    if (m_combo)
        m_combo->EditFocusIn(event->reason());
}

void TQLLookupComboEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_combo)
        m_combo->EditFocusOut(event->reason());
}

TQLLookupWindowButton::TQLLookupWindowButton(int index, QWidget *parent)
    : QToolButton(parent), m_index(index)
{
    setAutoRaise(true);
    // Clicking a button does not take the focus from the edit.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TPopupPanel::TPopupPanel(QWidget *owner) : QFrame(owner)
{
    // A tool-tip window that neither takes focus nor activates, so showing it under the list
    // leaves the focus in the edit.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TPopupPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The combo lays its buttons out again whenever the panel's size changes.
    if (OnResize)
        OnResize();
}

// ---- the lookup combo box ----

TQLDBLookupComboBox::TQLDBLookupComboBox(QWidget *parent) : TQLCustomDBLookupComboBox(parent)
{
    // The edit shows the text, so the base class does not paint it.
    SetPaintsText(false);
    m_edit = new TQLLookupComboEdit(this);
    // textEdited fires only for typing, so only typing starts a search.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { EditChanged(); });
    // Focus given to the combo goes on to the edit.
    setFocusProxy(m_edit);

    // A window of its own, styled as a tool tip; with no parent, the unique_ptr owns it.
    m_prompt = std::make_unique<QLabel>();
    m_prompt->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_prompt->setAttribute(Qt::WA_ShowWithoutActivating);
    m_prompt->setForegroundRole(QPalette::ToolTipText);
    m_prompt->setBackgroundRole(QPalette::ToolTipBase);
    m_prompt->setPalette(QToolTip::palette());
    m_prompt->setFont(QToolTip::font());
    m_prompt->setAutoFillBackground(true);
    m_prompt->setFrameShape(QFrame::Box);
    m_prompt->setMargin(2);
    m_prompt->setTextFormat(Qt::PlainText);

    m_panel = new TPopupPanel(this);
    m_panel->OnResize = [this] { LayoutButtons(); };
    // One button per buttonInfo entry; i is captured so the click tells which.
    for (int i = 0; i < 3; ++i) {
        auto *button = new TQLLookupWindowButton(i, m_panel);
        button->setText(QString::fromUtf8(buttonInfo[i].caption));
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(buttonInfo[i].themeIcon),
                                         style()->standardIcon(buttonInfo[i].fallback)));
        connect(button, &QToolButton::clicked, this,
                [this, i] { Guarded([&] { PopupButtonClick(i); }); });
        m_buttons[size_t(i)] = button;
    }
    // All three buttons are shown to start with.
    SetVisibleButtons(lbNew | lbEdit | lbSetNull);
    LayoutEdit();
}

TQLDBLookupComboBox::~TQLDBLookupComboBox()
{
    // The installed handler calls this object, so the data set gets its own handler back before
    // anything goes.
    RestoreFilter();
    // The parts call back into the combo; they go while it is whole.
    setFocusProxy(nullptr);
    m_edit->Detach();
    delete m_edit;
    m_edit = nullptr;
    delete m_panel;
    m_panel = nullptr;
}

TQLPopupDataListEx *TQLDBLookupComboBox::PopupDataList()
{
    // CreatePopupList below makes a TQLPopupDataListEx, which this cast relies on.
    return static_cast<TQLPopupDataListEx *>(PopupList());
}

TQLDBLookupListBox *TQLDBLookupComboBox::CreatePopupList()
{
    return new TQLPopupDataListEx(this);
}

QString TQLDBLookupComboBox::NextKeyPrompt()
{
    return QStringLiteral("F3 查找下一个");
}

QString TQLDBLookupComboBox::NextKeysPrompt()
{
    return QStringLiteral("F3 按拼音码查找下一个，F4 按原文查找下一个，F5 按五笔码查找下一个");
}

void TQLDBLookupComboBox::SetButtonHeight(int height)
{
    m_buttonHeight = height;
    // The panel height depends on the button height, so an open list is placed again.
    if (ListVisible())
        UpdatePopupPosition();
}

void TQLDBLookupComboBox::SetSearchMode(TSearchMode mode)
{
    if (mode == m_searchMode)
        return;
    m_searchMode = mode;
    // A new mode sends an open list back to its first record.
    if (ListVisible() && ListDataSet())
        Guarded([&] { ListDataSet()->first(); });
}

void TQLDBLookupComboBox::SetVisibleButtons(TLookupWindowBtns buttons)
{
    m_visibleButtons = buttons;
    // Each button follows its own flag: lbNew | lbSetNull shows buttons 0 and 2.
    for (int i = 0; i < 3; ++i)
        m_buttons[size_t(i)]->setVisible(buttons.testFlag(buttonInfo[i].member));
    if (ListVisible())
        UpdatePopupPosition();
}

int TQLDBLookupComboBox::VisibleButtonCount() const
{
    int count = 0;
    for (const ButtonInfo &info : buttonInfo)
        count += m_visibleButtons.testFlag(info.member) ? 1 : 0;
    return count;
}

bool TQLDBLookupComboBox::PromptVisible() const
{
    return m_prompt->isVisible();
}

QWidget *TQLDBLookupComboBox::PromptWindow() const
{
    return m_prompt.get();
}

bool TQLDBLookupComboBox::IsDropDownPart(const QWidget *widget) const
{
    // Clicks on the button panel do not close the list either.
    return TQLCustomDBLookupComboBox::IsDropDownPart(widget) ||
           (widget && (widget == m_panel || m_panel->isAncestorOf(widget)));
}

int TQLDBLookupComboBox::PopupListFieldIndex() const
{
    // The popup column of m_searchField; when it is not a list field, indexOf gives -1 and column
    // 0 is used.
    return qMax(0, int(ListFields().indexOf(m_searchField)));
}

// ---- fields ----

void TQLDBLookupComboBox::UpdateDataFields()
{
    TQLCustomDBLookupComboBox::UpdateDataFields();
    m_isLookupField = GetDataField() && GetDataField()->isLookup();
}

void TQLDBLookupComboBox::SetCodeField(const QString &name)
{
    m_codeFieldName = name;
    UpdateListFields();
}

void TQLDBLookupComboBox::UpdateListFields()
{
    // Cleared before the base update, so they never point to fields of a list that changed.
    m_searchField = nullptr;
    m_codeField = nullptr;
    TQLCustomDBLookupComboBox::UpdateListFields();
    if (!ListActive())
        return;
    if (!m_codeFieldName.isEmpty())
        m_codeField = ListDataSet()->findField(m_codeFieldName);
    // A lookup field searches its lookup's result field; otherwise the list field at
    // ListFieldIndex is searched, or the first list field when that index is out of range.
    if (LookupMode())
        m_searchField = ListDataSet()->findField(GetDataField()->lookup().resultField);
    else
        m_searchField = ListFields().value(ListFieldIndex(), ListFields().first());
}

void TQLDBLookupComboBox::ListSourceDestroyed()
{
    // The filter went with the data set.
    m_filterDataSet = nullptr;
    m_savedFilterHandler = nullptr;
    m_searchField = nullptr;
    m_codeField = nullptr;
    HidePrompt();
    m_panel->hide();
    TQLCustomDBLookupComboBox::ListSourceDestroyed();
}

void TQLDBLookupComboBox::KeyValueChanged()
{
    TQLCustomDBLookupComboBox::KeyValueChanged();
    ShowEditText();
}

void TQLDBLookupComboBox::ShowEditText()
{
    if (!m_edit)
        return;
    // EditChanged returns while this is set, so showing the field's text never starts a search.
    m_settingText = true;
    m_edit->setText(Text());
    m_settingText = false;
}

// ---- opening and closing ----

void TQLDBLookupComboBox::DropDown()
{
    if (ListVisible() || !ListActive())
        return;
    TQLCustomDBLookupComboBox::DropDown();
    if (!ListVisible())
        return;
    // Reopening brings back what was typed when the list last closed; m_typedMatches -1 means
    // there is no count of code matches yet.
    SetTypedText(m_lastEditText);
    m_typedMatches = -1;
    if (m_searchMode == smFilter)
        InstallFilter();
}

void TQLDBLookupComboBox::CloseUp(bool accept)
{
    if (ListVisible()) {
        // Only an open list has typed text to keep and a filter to hand back.
        m_lastEditText = m_edit->text();
        RestoreFilter();
    }
    // The prompt and the panel hide whether the base close succeeds or throws; an exception then
    // goes on.
    try {
        TQLCustomDBLookupComboBox::CloseUp(accept);
    } catch (...) {
        HidePrompt();
        m_panel->hide();
        throw;
    }
    HidePrompt();
    m_panel->hide();
}

void TQLDBLookupComboBox::PositionPopup()
{
    UpdatePopupPosition();
}

void TQLDBLookupComboBox::UpdatePopupPosition()
{
    if (!ListVisible())
        return;
    TQLDBLookupListBox *list = PopupList();
    const QPoint at = AlignedListLeft(list->width());
    const int bottom = ScreenRect().bottom() + 1;
    const bool buttons = VisibleButtonCount() > 0;
    // The panel is 2 pixels taller than its buttons, and there is none without visible buttons.
    const int panelHeight = buttons ? m_buttonHeight + 2 : 0;
    // Below when list and panel both fit, else above: combo at y 700, 22 high, list 160, panel 24,
    // bottom 900 gives 906 > 900, so y = 700 - 160 - 24 = 516.
    const bool below = at.y() + height() + list->height() + panelHeight <= bottom;
    const int y = below ? at.y() + height() : at.y() - list->height() - panelHeight;
    list->move(at.x(), y);
    // The list may not be shown yet the first time DropDown positions it.
    if (!list->isVisible())
        list->show();
    if (!buttons) {
        m_panel->hide();
        return;
    }
    // Under the list, whichever side of the combo the list went.
    m_panel->setGeometry(at.x(), y + list->height(), list->width(), panelHeight);
    LayoutButtons();
    m_panel->show();
}

void TQLDBLookupComboBox::LayoutButtons()
{
    const int count = VisibleButtonCount();
    if (count == 0)
        return;
    // Equal widths, remainder dropped: a 200-pixel panel with 3 buttons gives 66 each, 2 pixels
    // left at the right.
    const int width = m_panel->width() / count;
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        if (!m_visibleButtons.testFlag(buttonInfo[i].member))
            continue;
        m_buttons[size_t(i)]->setGeometry(x, 0, width, m_buttonHeight);
        x += width;
    }
}

void TQLDBLookupComboBox::PopupButtonClick(int index)
{
    // The index is clamped to 0 to 2, so any int names a button.
    const TLookupWindowBtn button = buttonInfo[qBound(0, index, 2)].member;
    if (OnButtonClick)
        OnButtonClick(*this, button);
    // OnButtonClick runs for every button; only lbSetNull acts here: it clears the key, then
    // closes without accepting so the list's highlight does not overwrite it.
    if (button == lbSetNull) {
        SelectKeyValue(QVariant());
        CloseUp(false);
    }
}

// ---- the filter of smFilter ----

void TQLDBLookupComboBox::InstallFilter()
{
    DataSet *list = ListDataSet();
    // Once per opening: while a filter is installed a second call does nothing, so the saved
    // handler stays the data set's own.
    if (!list || m_filterDataSet)
        return;
    m_filterDataSet = list;
    m_savedFilterHandler = list->filterHandler();
    m_savedFiltered = list->filtered();
    // The combo's handler asks the saved one first, so the data set's own filter keeps working.
    list->setFilterHandler([this](DataSet &dataSet) { return FilterRecord(dataSet); });
    list->setFiltered(true);
}

void TQLDBLookupComboBox::RestoreFilter()
{
    DataSet *list = m_filterDataSet;
    if (!list)
        return;
    m_filterDataSet = nullptr;
    // The handler and m_filterDataSet are cleared before the data set gets its handler back, so
    // FilterRecord no longer chains to it.
    FilterHandler saved = std::move(m_savedFilterHandler);
    m_savedFilterHandler = nullptr;
    list->setFilterHandler(std::move(saved));
    list->setFiltered(m_savedFiltered);
}

bool TQLDBLookupComboBox::FilterRecord(DataSet &dataSet)
{
    // A record must pass the data set's own filter before the typed text is tried.
    if (m_savedFilterHandler && !m_savedFilterHandler(dataSet))
        return false;
    // With nothing typed or no search field, every record passes.
    if (TypedText().isEmpty() || !m_searchField)
        return true;
    return lookupsearch::FilterAccepts(m_searchField->displayText(), TypedText(), m_searchType);
}

// ---- the search ----

void TQLDBLookupComboBox::ProcessSearchKey(QChar key)
{
    // A null key searches from the first record.
    SearchText(m_nextSearchType, key.isNull());
}

void TQLDBLookupComboBox::SearchText(TSearchType type, bool fromFirst)
{
    // Cleared first, so a search that stops early leaves no match for the prompt.
    m_lastMatch.clear();
    DataSet *list = ListDataSet();
    if (!ListActive() || !list)
        return;
    if (m_searchMode == smFilter) {
        // In smFilter the typed text is applied by filtering again, and the open list selects the
        // record the data set now stands on.
        list->refilter();
        if (ListVisible() && !list->isEmpty())
            PopupList()->SelectKeyValue(GetKeyField()->value());
        return;
    }
    // F4 and F5 choose the type of one search only; the next one is stAuto again.
    m_nextSearchType = stAuto;
    if (!m_searchField)
        return;

    // The walk is not drawn; the list shows where it ends.
    list->disableControls();
    TLookupMatch match;
    int hit = -1;
    // Controls are enabled again whether the walk returns or throws.
    try {
        hit = WalkForMatch(*list, type, fromFirst, &match);
    } catch (...) {
        list->enableControls();
        throw;
    }
    list->enableControls();
    if (hit < 0)
        return;
    m_lastMatch = match.match;
    m_matchKind = match.kind;
    // The key of the record the walk stopped on.
    const QVariant key = GetKeyField()->value();
    if (ListVisible()) {
        // Only highlighted: the field changes when the list closes accepting.
        PopupDataList()->SetMatchText(m_lastMatch);
        PopupList()->SelectKeyValue(key);
    } else {
        SelectKeyValue(key);
    }
}

int TQLDBLookupComboBox::WalkForMatch(DataSet &list, TSearchType type, bool fromFirst,
                                      TLookupMatch *match)
{
    // Where the data set goes back to when nothing is found.
    const Bookmark saved = list.bookmark();
    if (fromFirst) {
        list.first();
    } else {
        // On from the entry the list highlighted last, open or closed: after Esc the
        // search goes on past what the operator saw rather than the combo's key.
        const QVariant from = PopupList()->KeyValue();
        // A key that cannot be located is ignored, and the walk goes on from wherever the data set
        // stands.
        if (from.isValid() && !from.isNull())
            Quietly([&] { list.locate(KeyField(), {from}); });
        // One step on, so the entry found last is not found again.
        list.next();
    }
    m_typedMatches = -1;
    m_enterConfirmed = false;
    // Nothing typed: the data set stays on the start record.
    if (TypedText().isEmpty())
        return -1;
    // At eof, after stepping past the last record, the start is viewRowCount.
    const int start = list.eof() ? list.viewRowCount() : list.recNo();
    int hit = -1;
    // The code search serves only a fresh stAuto search with a code field, and it also counts the
    // matches for EnterMayChoose.
    if (m_codeField && fromFirst && type == stAuto) {
        const lookupsearch::TCodeSearch found =
            lookupsearch::FindByCode(list, *m_searchField, *m_codeField, start, TypedText());
        m_typedMatches = found.count;
        hit = found.record;
        *match = found.match;
    } else {
        hit = lookupsearch::FindRecord(list, *m_searchField, start, TypedText(), type, match);
    }
    // A hit moves the data set there; a miss returns to the saved record while that bookmark is
    // still valid.
    if (hit >= 0)
        list.setRecNo(hit);
    else if (list.bookmarkValid(saved))
        list.gotoBookmark(saved);
    return hit;
}

// ---- the prompt ----

void TQLDBLookupComboBox::ShowPrompt(const QString &text)
{
    QString shown = text;
    // OnShowPrompt may rewrite the text before it is shown.
    if (OnShowPrompt)
        OnShowPrompt(*this, shown);
    m_promptText = shown;
    // The label gets LF line breaks; m_promptText keeps the text with CR LF.
    m_prompt->setText(QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QSize size = m_prompt->sizeHint();
    size.setWidth(qMin(size.width(), ScreenRect().width()));
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // Above the combo with a 6-pixel gap, left edges lined up, no wider than the screen.
    m_prompt->setGeometry(origin.x(), origin.y() - 6 - size.height(), size.width(), size.height());
    m_prompt->show();
}

void TQLDBLookupComboBox::HidePrompt()
{
    if (m_prompt)
        m_prompt->hide();
}

void TQLDBLookupComboBox::ShowSearchPrompt(bool afterKey)
{
    if (m_lastMatch.isEmpty()) {
        HidePrompt();
        return;
    }
    // After F3 to F5 the short line is for Chinese typed: initials are no
    // help there.
    bool shortLine = m_matchKind == 1;
    if (afterKey && shortLine)
        shortLine = lookupsearch::HasChinese(m_edit->text());
    // Two lines: the match in quotes, then the key hint.
    ShowPrompt(QStringLiteral("\"%1\"\r\n%2")
                   .arg(m_lastMatch, shortLine ? NextKeyPrompt() : NextKeysPrompt()));
}

// ---- the edit part ----

bool TQLDBLookupComboBox::WantsKey(const QKeyEvent *event) const
{
    const int key = event->key();
    if (IsSearchKey(key))
        return true;
    // The search keys always; Enter, Esc and the paging keys only while the list is open, so a
    // closed combo leaves Enter and Esc to the window's shortcuts.
    return ListVisible() &&
           (IsEnter(key) || key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down ||
            key == Qt::Key_PageUp || key == Qt::Key_PageDown);
}

bool TQLDBLookupComboBox::EditKeyDown(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Set on every key, so any key but F4 or F5 brings back stAuto.
    m_nextSearchType = key == Qt::Key_F4 ? stNormal : key == Qt::Key_F5 ? stWBM : stAuto;
    if (IsSearchKey(key)) {
        // F3 to F5 go on from the entry highlighted last instead of starting again.
        SetTypedText(m_edit->text());
        Guarded([&] { SearchText(m_nextSearchType, false); });
        ShowSearchPrompt(true);
        return true;
    }
    if (IsEnter(key) || key == Qt::Key_Escape) {
        // An open list takes them first: Enter chooses, Esc closes.
        if (ListVisible()) {
            // EnterMayChoose may hold Enter back and show a prompt instead.
            if (key == Qt::Key_Escape || EnterMayChoose())
                Guarded([&] { CloseUp(key != Qt::Key_Escape); });
            return true;
        }
        // With the list closed, Enter and Esc go to EditKeyPress as characters, then on to
        // QLineEdit and the window.
        EditKeyPress(key == Qt::Key_Escape ? QChar(u'\x1b') : QChar(u'\r'));
        return false;
    }
    const bool caretKey =
        modifiers == Qt::NoModifier &&
        (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right);
    // Caret keys without modifiers are left to QLineEdit.
    if (caretKey)
        return false;
    // Moving through an open list drops the count of code matches, so Enter then chooses at once.
    if (ListVisible() && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                          key == Qt::Key_PageDown))
        m_typedMatches = -1;
    int comboKey = key;
    Guarded([&] { ComboKeyDown(comboKey, modifiers); });
    // Up and Down are used up; other keys go on to QLineEdit as well.
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

bool TQLDBLookupComboBox::EnterMayChoose()
{
    // 3 matches: the first Enter prompts and sets m_enterConfirmed, the second chooses; 0 matches:
    // every Enter prompts and none chooses.
    if (!m_codeField || m_typedMatches < 0 || m_typedMatches == 1 ||
        (m_typedMatches > 1 && m_enterConfirmed))
        return true;
    m_enterConfirmed = m_typedMatches > 1;
    const QString typed = m_edit->text().trimmed();
    ShowPrompt(m_typedMatches ? QStringLiteral("\"%1\" 相符的有 %2 项\r\n↑↓ 选定，回车确认")
                                    .arg(typed)
                                    .arg(m_typedMatches)
                              : QStringLiteral("\"%1\" 没有相符的项目").arg(typed));
    return false;
}

void TQLDBLookupComboBox::EditKeyPress(QChar key)
{
    SetTypedText(m_edit->text());
    QChar pressed = key;
    if (OnKeyPress)
        OnKeyPress(*this, pressed);
    // OnKeyPress may move the focus away, and then the prompt is left as it is.
    if (!HasFocus())
        return;
    if (m_lastMatch.isEmpty())
        HidePrompt();
    else
        ShowPrompt(m_lastMatch);
}

void TQLDBLookupComboBox::EditChanged()
{
    if (m_settingText)
        return;
    Guarded([&] {
        // Typing opens the list first, then searches from the first record.
        if (!ListVisible())
            DropDown();
        SetTypedText(m_edit->text());
        SearchText(m_nextSearchType, true);
    });
    ShowSearchPrompt(false);
}

void TQLDBLookupComboBox::EditFocusIn(Qt::FocusReason reason)
{
    SetHasFocus(true);
    // Focus that comes back from another window or a popup does not open the list; Tab or a click
    // does.
    const bool entered = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    if (m_autoDropDown && entered)
        Guarded([&] { DropDown(); });
}

void TQLDBLookupComboBox::EditFocusOut(Qt::FocusReason reason)
{
    if (reason == Qt::PopupFocusReason)
        return;
    QWidget *now = QApplication::focusWidget();
    // Focus moving between the edit and the combo is no leaving.
    if (now && (now == this || isAncestorOf(now)))
        return;
    SetHasFocus(false);
    Guarded([&] { CloseUp(false); });
    // The edit shows the field's text again; what was typed is dropped.
    ShowEditText();
}

void TQLDBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    // Keys come through the edit part; what it lets pass goes on to the window.
    event->ignore();
}

void TQLDBLookupComboBox::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus goes on to the edit, which handles the keys.
    m_edit->setFocus(event->reason());
}

void TQLDBLookupComboBox::focusOutEvent(QFocusEvent *event)
{
    // Told that it lost the focus (a grid hiding its editors does so).
    QWidget::focusOutEvent(event);
    EditFocusOut(event->reason());
}

void TQLDBLookupComboBox::hideEvent(QHideEvent *event)
{
    TQLCustomDBLookupComboBox::hideEvent(event);
    // The prompt is a window of its own and does not hide with the combo.
    HidePrompt();
}

void TQLDBLookupComboBox::resizeEvent(QResizeEvent *event)
{
    TQLCustomDBLookupComboBox::resizeEvent(event);
    LayoutEdit();
    UpdatePopupPosition();
}

void TQLDBLookupComboBox::LayoutEdit()
{
    const int border = GetBorderSize() / 2;
    const int button = ButtonWidth();
    // Ctl3D insets the edit one more pixel each side: width 145, border 2 and a 16-pixel button
    // give 145 - 16 - 4 - 2 = 123.
    if (Ctl3D())
        m_edit->setGeometry(border + 1, border + 1, width() - button - 2 * border - 2,
                            height() - 2 * border - 2);
    else
        m_edit->setGeometry(border, border, width() - button - 2 * border - 2,
                            height() - 2 * border);
}
