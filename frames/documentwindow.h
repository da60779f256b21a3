#pragma once

#include "documentframe.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "unsavedinput.h"

#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

class DataSet;
class QBoxLayout;
class QDialog;
class QPushButton;
class TFormClhsdy;
class Tdata;

// The window of one document, twin of the DocumentFrame that holds its rules: the commands
// and the controls they enable in each state (new, saved, editing), the question before a
// changed document is closed (asked only where the frame's edit right says so), the focus on
// the control of a refused save, the list of what exceeded a quantity check, and the preview,
// print and design of the document's template. A document window derives it, makes its
// commands with addCommand(), lays them out with its controls, names the controls of the
// refusal places and fills the hooks.
class DocumentWindow : public QWidget, public UnsavedInput
{
    Q_OBJECT
public:
    enum class Command { Find, New, Remove, Save, Modify, Preview, Print, Design, Close };
    // Where a changed document asks before it closes: on "关闭" and the close box, on "关闭"
    // only, or nowhere.
    enum class CloseQuestion { ButtonAndBox, ButtonOnly, Never };

    ~DocumentWindow() override;

    DocumentFrame &document() const { return m_document; }
    // The button of a command; null when the window has none.
    QPushButton *button(Command command) const { return m_buttons.value(command); }
    // The list of what exceeded a quantity check, once a save showed it.
    TFormClhsdy *overQuantityList() const { return m_overQuantity; }

    void saveClick();    // "保存"
    void modifyClick();  // "修改"
    void newClick();     // "新单"
    void removeClick();  // "删除"
    void previewClick(); // "打印预览"
    void printClick();   // "打印"
    void designClick();  // "报表设计"
    void closeClick();   // "关闭"

    // How dialogs are shown; tests answer them in place of an operator.
    std::function<int(QDialog &)> showModal;

    // Whether a window may close by "关闭" (`byButton`) or by its close box, asking the
    // operator where `where` says that way asks and there are changes to lose.
    static bool mayClose(QWidget *window, CloseQuestion where, bool byButton, bool changed);
    // A changed document that asks before it closes.
    bool holdsUnsavedInput() const override;

protected:
    // `reportTemplate`: the printout's template number.
    DocumentWindow(DocumentFrame &document, int reportTemplate, QWidget *parent);

    // The data module as the window holds it, with its screens.
    Tdata &data() const;
    MessageBoxVoice &voice() { return m_voice; }
    int modal(QDialog &dialog);

    // A button captioned `caption` that runs `command`; "报表设计" is shown to the
    // administrator only. The window lays it out.
    QPushButton *addCommand(Command command, const QString &caption);
    // A button of a row that addCommands() lays out: it runs its command, or, without one, is
    // one of the window's own, which the window connects.
    struct CommandButton {
        QPushButton **button;
        const char *caption;
        std::optional<Command> command = std::nullopt;
    };
    void addCommands(QBoxLayout *row, std::initializer_list<CommandButton> buttons);
    // A control enabled only while the document may be edited.
    void addEditablePart(QWidget *part) { m_editableParts << part; }
    // The control a save refused at `place` sends the operator to.
    void setPlace(Place place, QWidget *control) { m_places.insert(place, control); }
    void setCloseQuestion(CloseQuestion where);

    // Which commands and controls the state shown enables; by default the frame's.
    virtual DocumentFrame::Buttons enabled() const { return m_document.buttons(); }
    // Told after the controls followed a load, save or state change.
    virtual void showState() {}
    // "查询": the window's own picker.
    virtual void find() {}
    // Before the save: edits not yet taken are taken.
    virtual void beforeSave() {}
    // After a committed save, after a delete, and after "新单" showed a new document.
    virtual void saved() {}
    virtual void removed() {}
    virtual void startedNew() {}
    // The control of the last refused save; by default that of its place.
    virtual QWidget *refusedControl() const { return m_places.value(m_document.refusal().place); }
    // Whether there is something to preview.
    virtual bool previewable() const { return true; }
    // Before and after the preview: a kind whose printout has its own print button hides the
    // preview's.
    virtual void previewing(bool on) { static_cast<void>(on); }
    // The list of what exceeded a quantity check: its caption, label and columns.
    virtual void setUpOverQuantityList(TFormClhsdy &list) { static_cast<void>(list); }

    // Lists the rows that exceeded a quantity check, in the list the kind set up; the frame's
    // over-quantity hook is this, after the rollback.
    void showOverQuantity(DataSet &rows);

    void closeEvent(QCloseEvent *event) override;

private:
    void applyState();

    DocumentFrame &m_document;
    const int m_reportTemplate;
    MessageBoxVoice m_voice{this};
    QMap<Command, QPushButton *> m_buttons;
    QList<QWidget *> m_editableParts;
    QMap<Place, QWidget *> m_places;
    CloseQuestion m_closeQuestion = CloseQuestion::ButtonAndBox;
    TFormClhsdy *m_overQuantity = nullptr;
};
