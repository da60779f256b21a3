/*
 * Connects a document window's buttons and controls to its DocumentFrame. The constructor hooks
 * the frame's state and over-quantity callbacks. addCommand maps each Command to its click
 * handler, and applyState enables buttons and editable parts from the frame's Buttons whenever the
 * frame shows a state. Click handlers call the frame first, then the derived window's hooks.
 * Closing goes through mayClose with the window's CloseQuestion, and dialogs are shown through
 * showModal, which defaults to ModalRun::exec.
 */
#include "documentwindow.h"

#include "discardquestion.h"
#include "operatorwait.h"
#include "overquantitylist.h"
#include "popups.h"
#include "printbutton.h"
#include "tdata.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QPushButton>

DocumentWindow::DocumentWindow(DocumentFrame &document, int reportTemplate, QWidget *parent)
    : QWidget(parent), showModal(&ModalRun::exec), m_document(document),
      m_reportTemplate(reportTemplate)
{
    // The frame speaks through this window's message voice, and its hooks call back into this
    // window.
    m_document.setVoice(m_voice);
    m_document.stateShown = [this] { applyState(); };
    m_document.showOverQuantity = [this](DataSet &rows) { showOverQuantity(rows); };
}

DocumentWindow::~DocumentWindow() = default;

// Every frame is made on the data module its window is given.
Tdata &DocumentWindow::data() const
{
    return static_cast<Tdata &>(m_document.data());
}

// operatorwait::check is given the dialog's title before the dialog is shown through showModal, so
// a replaced showModal still passes this check.
int DocumentWindow::modal(QDialog &dialog)
{
    operatorwait::check(dialog.windowTitle());
    return showModal(dialog);
}

QPushButton *DocumentWindow::addCommand(Command command, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setAutoDefault(false);
    m_buttons.insert(command, button);
    // The table is indexed by the Command's value, so its order must match the enum: Find, New,
    // Remove, Save, Modify, Preview, Print, Design, Close.
    void (DocumentWindow::*const clicks[])() = {
        &DocumentWindow::find,       &DocumentWindow::newClick,    &DocumentWindow::removeClick,
        &DocumentWindow::saveClick,  &DocumentWindow::modifyClick, &DocumentWindow::previewClick,
        &DocumentWindow::printClick, &DocumentWindow::designClick, &DocumentWindow::closeClick};
    // The member pointer is chosen once and captured. Calling through it still dispatches virtual
    // handlers such as find to the derived window.
    connect(button, &QPushButton::clicked, this,
            [this, click = clicks[int(command)]] { (this->*click)(); });
    if (command == Command::Design)
        keepDesignToAdministrator(button, data());
    return button;
}

// Each entry's button is written through b.button into the window's own member. An entry without a
// command gets a plain button with auto-default off, which the window connects itself.
void DocumentWindow::addCommands(QBoxLayout *row, std::initializer_list<CommandButton> buttons)
{
    for (const CommandButton &b : buttons) {
        const QString caption = QString::fromUtf8(b.caption);
        if (b.command) {
            *b.button = addCommand(*b.command, caption);
        } else {
            *b.button = new QPushButton(caption);
            (*b.button)->setAutoDefault(false);
        }
        row->addWidget(*b.button);
    }
}

void DocumentWindow::setCloseQuestion(CloseQuestion where)
{
    m_closeQuestion = where;
}

void DocumentWindow::applyState()
{
    const DocumentFrame::Buttons b = enabled();
    // Only these five commands follow the state; the others keep the state they were created with.
    // A command the window did not add has no button here and is skipped.
    const std::pair<Command, bool> commands[] = {{Command::Save, b.save},
                                                 {Command::Modify, b.modify},
                                                 {Command::Remove, b.remove},
                                                 {Command::Preview, b.preview},
                                                 {Command::Print, b.print}};
    for (const auto &[command, on] : commands)
        if (QPushButton *button = m_buttons.value(command))
            button->setEnabled(on);
    for (QWidget *part : std::as_const(m_editableParts))
        part->setEnabled(b.headerEditable);
    // showState runs after the buttons and editable parts have followed the state.
    showState();
}

// After a refused save, focus goes to refusedControl, and to nothing when that returns null.
void DocumentWindow::saveClick()
{
    beforeSave();
    if (m_document.save()) {
        saved();
        return;
    }
    if (QWidget *control = refusedControl())
        control->setFocus();
}

void DocumentWindow::modifyClick()
{
    m_document.beginEditing();
}

void DocumentWindow::newClick()
{
    m_document.newDocument();
    startedNew();
}

void DocumentWindow::removeClick()
{
    if (m_document.remove())
        removed();
}

void DocumentWindow::previewClick()
{
    if (!previewable())
        return;
    // previewing(true) and previewing(false) surround the preview, so the derived window can
    // change its printout only while it is shown.
    m_document.handReport();
    previewing(true);
    data().PreviewReport(m_reportTemplate, this);
    previewing(false);
}

void DocumentWindow::printClick()
{
    m_document.handReport();
    data().PrintReport(m_reportTemplate, this);
}

void DocumentWindow::designClick()
{
    // The design passes true to handReport, where preview and print use the default.
    m_document.handReport(true);
    data().DesignReport(m_reportTemplate, this);
}

// The list is made once, parented to this window and set up by the derived window on first use;
// later calls reuse it.
void DocumentWindow::showOverQuantity(DataSet &rows)
{
    if (!m_overQuantity) {
        m_overQuantity = new TFormClhsdy(this);
        setUpOverQuantityList(*m_overQuantity);
    }
    m_overQuantity->showRows(rows);
    modal(*m_overQuantity);
}

bool DocumentWindow::mayClose(QWidget *window, CloseQuestion where, bool byButton, bool changed)
{
    // Where the close box asks, "关闭" closes through it and the close itself asks.
    const bool asks = where == (byButton ? CloseQuestion::ButtonOnly : CloseQuestion::ButtonAndBox);
    // Example: with ButtonOnly, the close button asks; the close() that follows raises closeEvent,
    // which passes without asking again. With ButtonAndBox, the button passes and closeEvent asks.
    // With Never, neither asks.
    return !asks || !changed || mayDropUnsavedInput(window);
}

bool DocumentWindow::holdsUnsavedInput() const
{
    // With Never, the window never reports unsaved input, whatever the frame says.
    return m_closeQuestion != CloseQuestion::Never && m_document.asksBeforeClosing();
}

void DocumentWindow::closeClick()
{
    if (mayClose(this, m_closeQuestion, true, m_document.asksBeforeClosing()))
        close();
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the event ignored, so the window stays open.
    event->setAccepted(mayClose(this, m_closeQuestion, false, m_document.asksBeforeClosing()));
}
