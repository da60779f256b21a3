#pragma once

#include "dataset.h"
#include "lookupcontrol.h"
#include "lookupsearch.h"

#include <QFlags>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <array>
#include <memory>

class QLabel;
class TQLDBLookupListBox;
class TQLPopupDataListEx;
class TQLDBLookupComboBox;

// Where the drop-down list lines up with the combo box.
enum TDropDownAlign { daLeft, daRight, daCenter };

// A combo box over a lookup list: shows the text of the record of its key,
// and drops down a list of the list data set to choose another. The key is
// written into the data field when a choice is accepted (Enter or a click in
// the list); Esc, a click elsewhere or leaving the control closes the list
// without a choice.
class TQLCustomDBLookupComboBox : public TQLDBLookupControl
{
    Q_OBJECT

public:
    explicit TQLCustomDBLookupComboBox(QWidget *parent = nullptr);
    ~TQLCustomDBLookupComboBox() override;

    TDropDownAlign DropDownAlign() const { return m_dropDownAlign; }
    void SetDropDownAlign(TDropDownAlign align) { m_dropDownAlign = align; }
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows) { m_dropDownRows = rows; }
    // 0: as wide as the combo.
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int width) { m_dropDownWidth = width; }
    // The sunken three-dimensional frame (the default) or a flat one.
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);

    bool ListVisible() const { return m_listVisible; }
    // The text of the record of the key, and how that field aligns it.
    QString Text() const { return m_text; }
    Qt::Alignment Alignment() const { return m_alignment; }
    int ButtonWidth() const;
    QRect ButtonRect() const;
    // The width at which the box shows the longest text its list offers whole.
    int WidthForTexts() const;

    // The pop-up list, made on first use.
    TQLDBLookupListBox *PopupList();

    virtual void DropDown();
    // Closes the list; with `accept` the highlighted record's key is chosen.
    virtual void CloseUp(bool accept);

    std::function<void(TQLCustomDBLookupComboBox &)> OnDropDown;
    std::function<void(TQLCustomDBLookupComboBox &)> OnCloseUp;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual TQLDBLookupListBox *CreatePopupList();
    // Places the opened list next to the combo.
    virtual void PositionPopup();
    // Which of the list fields the list's own index names.
    virtual int PopupListFieldIndex() const;
    // A widget that belongs to the open drop-down (a click there keeps it open).
    virtual bool IsDropDownPart(const QWidget *widget) const;
    // The combo's keys: Alt+Up and Alt+Down open and close the list; Up and
    // Down step through the list data set when it is closed; the rest go to
    // the open list. A key taken is set to 0.
    virtual void ComboKeyDown(int &key, Qt::KeyboardModifiers modifiers);

    void KeyValueChanged() override;
    void UpdateListFields() override;
    void ListSourceDestroyed() override;
    int GetBorderSize() const override;
    bool PaintsText() const { return m_paintsText; }
    void SetPaintsText(bool on) { m_paintsText = on; }
    // Where the screen ends for the drop-down.
    QRect ScreenRect() const;
    QPoint AlignedListLeft(int listWidth) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ListMouseUp(QMouseEvent *event);
    void WatchOutside(bool on);

    TQLDBLookupListBox *m_popupList = nullptr;
    TDropDownAlign m_dropDownAlign = daLeft;
    int m_dropDownRows = 7;
    int m_dropDownWidth = 0;
    bool m_ctl3D = true;
    bool m_listVisible = false;
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_paintsText = true;
    bool m_watching = false;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// How the drop-down narrows its list while the operator types: by moving
// to the matching entry, or by filtering the list data set.
enum TSearchMode { smLocate, smFilter };

// The buttons under the drop-down list, in index order.
enum TLookupWindowBtn { lbNew = 0x1, lbEdit = 0x2, lbSetNull = 0x4 };
Q_DECLARE_FLAGS(TLookupWindowBtns, TLookupWindowBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLookupWindowBtns)

// The edit part of the lookup combo box: a frameless edit that hands its
// keys and its focus to the combo first.
class TQLLookupComboEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TQLLookupComboEdit(TQLDBLookupComboBox *combo);
    void Detach() { m_combo = nullptr; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TQLDBLookupComboBox *m_combo;
};

// A button under the drop-down list that knows its index.
class TQLLookupWindowButton : public QToolButton
{
    Q_OBJECT

public:
    TQLLookupWindowButton(int index, QWidget *parent);
    int Index() const { return m_index; }

private:
    int m_index;
};

// The borderless pop-up panel that holds the buttons under the list.
class TPopupPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TPopupPanel(QWidget *owner);
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The lookup combo box of the windows. The operator types into its edit
// part and the list is searched as he types: by the text as written, or
// by the pinyin initials (GMB finds 钢模板) or the wubi initials of the
// entries. A prompt above the combo shows the matched part and the keys for
// the next match: F3 searches on the same way, F4 by the text as written,
// F5 by wubi initials. With the list open a match is only highlighted; with
// the list closed it is chosen at once and written into the data field.
//
// A window binds it once:
//
//     auto *material = new TQLDBLookupComboBox(this);
//     material->SetDataSource(&lines);          // the data set edited
//     material->SetDataField("clgg_bh");        // the field given the key
//     material->SetListSource(&specifications); // the records to pick from
//     material->SetKeyField("clgg_bh");
//     material->SetListField("rj;clmc;clgg;fldw");
//     material->SetListFieldIndex(1);           // shown and searched: clmc
//     material->SetDropDownWidth(400);
//     material->SetDropDownRows(16);
//     material->SetVisibleButtons(lbSetNull);
//
// Bound to a lookup field of the data set instead, it takes the list, the
// key field and the shown field from the lookup.
class TQLDBLookupComboBox : public TQLCustomDBLookupComboBox
{
    Q_OBJECT

public:
    explicit TQLDBLookupComboBox(QWidget *parent = nullptr);
    ~TQLDBLookupComboBox() override;

    bool AutoDropDown() const { return m_autoDropDown; }
    void SetAutoDropDown(bool on) { m_autoDropDown = on; }
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    TSearchMode SearchMode() const { return m_searchMode; }
    void SetSearchMode(TSearchMode mode);
    // How the filter of smFilter compares; the locate search follows the keys.
    TSearchType SearchType() const { return m_searchType; }
    void SetSearchType(TSearchType type) { m_searchType = type; }
    TLookupWindowBtns VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TLookupWindowBtns buttons);

    QLineEdit *EditPart() const { return m_edit; }
    TQLPopupDataListEx *PopupDataList();
    QFrame *ButtonPanel() const { return m_panel; }
    TQLLookupWindowButton *WindowButton(int index) const { return m_buttons[size_t(index)]; }
    // The list field searched and shown in the edit.
    Field *SearchField() const { return m_searchField; }
    // A list field that holds each entry's entry code: a code typed whole finds its own entry
    // before any text does, and Enter takes no entry the typed text leaves in doubt (several
    // fit, or none) until the operator has looked: a second Enter or a move in the list.
    void SetCodeField(const QString &name);
    Field *CodeField() const { return m_codeField; }
    // How many entries the typed text fits by code or text; -1 when the highlight is the
    // operator's own (moved to, or nothing typed).
    int TypedMatches() const { return m_typedMatches; }
    bool IsLookupField() const { return m_isLookupField; }

    // The last search: the matched part of the entry (empty without a hit)
    // and whether it was found in the text as written (1) or by a search that
    // may use initials (2).
    QString LastMatch() const { return m_lastMatch; }
    int MatchKind() const { return m_matchKind; }
    TSearchType NextSearchType() const { return m_nextSearchType; }
    QString LastEditText() const { return m_lastEditText; }
    // The prompt above the combo, as last shown.
    QString PromptText() const { return m_promptText; }
    bool PromptVisible() const;
    QWidget *PromptWindow() const;

    // Searches the list for the edit's text from the first record or from
    // the one after the highlighted record.
    virtual void SearchText(TSearchType type, bool fromFirst);
    virtual void ShowPrompt(const QString &text);
    virtual void UpdatePopupPosition();
    virtual void PopupButtonClick(int index);

    void DropDown() override;
    void CloseUp(bool accept) override;

    // The prompts, as the operator reads them.
    static QString NextKeyPrompt();  // after a hit in the text as written
    static QString NextKeysPrompt(); // after a search that may use initials

    std::function<void(TQLDBLookupComboBox &, TLookupWindowBtn)> OnButtonClick;
    std::function<void(TQLDBLookupComboBox &, QString &prompt)> OnShowPrompt;
    // Enter and Esc typed in the edit while the list is closed.
    std::function<void(TQLDBLookupComboBox &, QChar &key)> OnKeyPress;

protected:
    TQLDBLookupListBox *CreatePopupList() override;
    void PositionPopup() override;
    int PopupListFieldIndex() const override;
    bool IsDropDownPart(const QWidget *widget) const override;
    void KeyValueChanged() override;
    void ProcessSearchKey(QChar key) override;
    void UpdateDataFields() override;
    void UpdateListFields() override;
    void ListSourceDestroyed() override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class TQLLookupComboEdit;

    bool WantsKey(const QKeyEvent *event) const;
    bool EditKeyDown(QKeyEvent *event);
    void EditKeyPress(QChar key);
    void EditChanged();
    void EditFocusIn(Qt::FocusReason reason);
    void EditFocusOut(Qt::FocusReason reason);
    void ShowSearchPrompt(bool afterKey);
    void HidePrompt();
    void ShowEditText();
    void LayoutEdit();
    void LayoutButtons();
    int VisibleButtonCount() const;
    void InstallFilter();
    void RestoreFilter();
    bool FilterRecord(DataSet &dataSet);
    // Walks the list for the typed text; the hit's record (the cursor on it)
    // or -1 with the cursor back where it was.
    int WalkForMatch(DataSet &list, TSearchType type, bool fromFirst, TLookupMatch *match);
    // Whether Enter may take the highlighted entry now; says why not in the prompt.
    bool EnterMayChoose();

    TQLLookupComboEdit *m_edit = nullptr;
    std::unique_ptr<QLabel> m_prompt; // a window of its own, not a part of the drop-down
    TPopupPanel *m_panel = nullptr;
    std::array<TQLLookupWindowButton *, 3> m_buttons{};
    bool m_autoDropDown = false;
    int m_buttonHeight = 22;
    Field *m_searchField = nullptr;
    QString m_codeFieldName;
    Field *m_codeField = nullptr;
    int m_typedMatches = -1;
    bool m_enterConfirmed = false;
    bool m_isLookupField = false;
    QString m_lastMatch;
    int m_matchKind = 0;
    TSearchType m_nextSearchType = stAuto;
    QString m_lastEditText;
    QString m_promptText;
    TSearchMode m_searchMode = smLocate;
    TSearchType m_searchType = stAuto;
    TLookupWindowBtns m_visibleButtons = lbNew | lbEdit | lbSetNull;
    bool m_settingText = false;

    // The list data set's own filter while the drop-down filters it.
    DataSet *m_filterDataSet = nullptr;
    FilterHandler m_savedFilterHandler;
    bool m_savedFiltered = false;
};
