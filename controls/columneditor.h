#pragma once

#include <QFrame>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QToolButton;
class TQLCustomDBGrid;

// How the text editor of a cell looks: a plain edit, an edit with an ellipsis
// button, or an edit with a drop-down list (a pick list or a lookup list).
enum TEditStyle { esSimple, esEllipsis, esPickList };

// The grid's in-place text editor. Keys that move around the grid (the arrows
// at the edges, Tab, Enter, Esc, Page Up and Down, Insert, Ctrl+Delete) go to
// the grid's key handling; the rest edit the text. A drop-down list takes the
// arrows, Enter and Esc while it is open.
class TQLDBGridInplaceEdit : public QFrame
{
    Q_OBJECT

public:
    explicit TQLDBGridInplaceEdit(TQLCustomDBGrid *grid, QWidget *parent = nullptr);
    ~TQLDBGridInplaceEdit() override;

    TEditStyle EditStyle() const { return m_style; }
    void SetEditStyle(TEditStyle style);
    // Set while the current column edits a lookup field through its list.
    bool UseLookupList() const { return m_lookupList; }
    void SetUseLookupList(bool on) { m_lookupList = on; }
    QStringList PickItems() const { return m_items; }
    void SetPickItems(const QStringList &items);

    QString Text() const;
    // Shows `text` as the field's current value: not modified.
    void SetText(const QString &text);
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    // Typing stops at this many GBK bytes, the text field's limit; 0: no limit.
    void SetMaxBytes(int maxBytes);
    void SelectAll();
    void Deselect();
    // Replaces the selection with typed text, as the first key of an edit does.
    void TypeText(const QString &text);

    bool ListVisible() const;
    void DropDown();
    // Closes the list; `accept` takes the highlighted entry as the text.
    void CloseUp(bool accept);

    QLineEdit *LineEdit() const { return m_edit; }
    QToolButton *Button() const { return m_button; }
    QListWidget *List() const { return m_list; }

signals:
    // The operator changed the text for the first time since it was shown.
    void editingStarted();
    void editButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool EditKey(QKeyEvent *event);
    bool ListKey(QKeyEvent *event);
    void Layout();
    void ButtonClicked();

    TQLCustomDBGrid *m_grid;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QListWidget *m_list;
    TEditStyle m_style = esSimple;
    bool m_lookupList = false;
    QStringList m_items;
    bool m_modified = false;
    bool m_settingText = false;
};
