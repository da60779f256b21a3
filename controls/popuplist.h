#pragma once

#include "lookupcontrol.h"

#include <QList>
#include <QTimer>

class QScrollBar;

// A list of the list data set's records, several fields side by side in
// columns, the record of the key highlighted. Moving in the list selects
// the key of the record reached. The windows never show it on its own: the
// lookup combo box drops it down as its pop-up list.
class TQLDBLookupListBox : public TQLDBLookupControl
{
    Q_OBJECT

public:
    explicit TQLDBLookupListBox(QWidget *parent = nullptr);
    ~TQLDBLookupListBox() override;

    // Rows shown; the height follows (1 to 100).
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int rows);
    // The height of `rows` rows with the border.
    int HeightForRows(int rows) const;
    bool Popup() const { return m_popup; }
    bool KeySelected() const { return m_keySelected; }
    QString SelectedItem() const { return m_selectedItem; }

    // The shown window on the records: the first shown record and how many
    // rows hold one.
    int TopRecord() const { return m_top; }
    int RecordCount() const;
    // The width of each list field's column at the list's present width: every column but the
    // last as wide as its widest text, the last the rest.
    QList<int> ColumnWidths() const;
    // The width that shows every column whole, the scroll bar beside them when rows are hidden.
    int WholeWidth() const;
    // Whether the list holds more records than it shows rows, so that it scrolls.
    bool RowsHidden() const;
    // Where the rows are drawn, in the list's coordinates.
    QRect RowsRect() const;
    QRect RowRect(int row) const;

    // Selects the record in the row under `pos` (the list's coordinates).
    void SelectItemAt(const QPoint &pos);
    // The list's keys: arrows, Page Up and Down, Home and End. A key the
    // list takes is set to 0.
    void ListKeyDown(int &key, Qt::KeyboardModifiers modifiers);

    std::function<void(TQLDBLookupListBox &)> OnDblClick;
    std::function<void(TQLDBLookupListBox &, QMouseEvent *)> OnMouseUp;

protected:
    // A pop-up list floats over the window without taking the focus.
    TQLDBLookupListBox(bool popup, QWidget *parent);

    void KeyValueChanged() override;
    void ListLinkDataChanged() override;
    void UpdateListFields() override;
    int GetBorderSize() const override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SelectCurrent();
    int KeyRow() const;
    void ShowRecord(int record);
    void ClampTop();
    void UpdateScrollBar();
    void ScrollTo(int top);
    void AutoScroll();
    void Layout();
    QList<int> TextWidths() const;

    bool m_popup = false;
    int m_rowCount = 7;
    int m_top = 0;
    int m_lastCurrent = -1;
    bool m_keySelected = false;
    bool m_lockPosition = false;
    QString m_selectedItem;
    QScrollBar *m_scrollBar = nullptr;
    bool m_scrolling = false;
    QTimer m_scrollTimer;
    int m_mouseY = 0;
    bool m_tracking = false;
};

// The lookup list as a pop-up window: a top-level window with a border,
// shown without activation, so that the combo box keeps the focus.
class TQLPopupDataList : public TQLDBLookupListBox
{
    Q_OBJECT

public:
    explicit TQLPopupDataList(QWidget *owner);
};

// The pop-up list of the lookup combo box. The combo searches for it, so the
// list does no type-ahead of its own.
class TQLPopupDataListEx : public TQLPopupDataList
{
    Q_OBJECT

public:
    explicit TQLPopupDataListEx(QWidget *owner);

    // The part of the highlighted entry that the combo's search matched.
    QString MatchText() const { return m_matchText; }
    void SetMatchText(const QString &text) { m_matchText = text; }

    // Kept for searches run on the list itself; the combo searches instead.
    virtual void SearchList(const QString &text);

protected:
    void ProcessSearchKey(QChar key) override;

private:
    QString m_matchText;
};
