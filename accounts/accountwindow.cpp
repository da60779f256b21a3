/*
 * Builds the layout that every internal-accounts document window shares around an owned
 * AccountFrame. The frame holds the document, its header data and the rules. FieldLinks ties the
 * header's columns to edits, and any edit calls the frame's editHeader(). The commands come from a
 * fixed table: three go beside the number box and the rest go in a side column above the notes.
 * The finder is made on the first find and kept. Saves and deletes reload its list, and a save can
 * close the window instead. After a refused pick, the frame's picksRead hook refills every combo
 * box that was registered through pickChoice().
 */
#include "accountwindow.h"

#include "accountfinder.h"
#include "fieldlinks.h"
#include "requiredcaption.h"
#include "tdata.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The commands in their order: the first three above the fields, the others beside them.
const std::pair<DocumentWindow::Command, const char *> commandButtons[] = {
    {DocumentWindow::Command::Find, "查询"},   {DocumentWindow::Command::New, "新单"},
    {DocumentWindow::Command::Remove, "删除"}, {DocumentWindow::Command::Save, "保存"},
    {DocumentWindow::Command::Modify, "修改"}, {DocumentWindow::Command::Preview, "打印预览"},
    {DocumentWindow::Command::Close, "关闭"},  {DocumentWindow::Command::Design, "报表设计"},
};
// The first three entries of commandButtons, Find, New and Remove, go in the top row.
constexpr int topCommands = 3;

} // namespace

// The base class takes *frame while the parameter still owns it. Moving it into m_frame afterwards
// leaves the object in the same place, so the base's reference stays valid.
AccountWindow::AccountWindow(std::unique_ptr<AccountFrame> frame, const QString &numberCaption,
                             QWidget *parent)
    : DocumentWindow(*frame, frame->document().reportTemplate, parent), m_frame(std::move(frame))
{
    const AccountDocument &document = m_frame->document();
    setWindowTitle(QString::fromUtf8(document.caption));
    setCloseQuestion(document.asksBeforeClosing ? CloseQuestion::ButtonOnly : CloseQuestion::Never);
    // Only the header's columns are linked, and any edit of a linked field marks the header as
    // edited through the frame.
    m_links = new FieldLinks(
        m_frame->header(), {m_frame->documentKind().header}, [this] { m_frame->editHeader(); },
        this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(fieldCaption(numberCaption));
    m_number = m_links->text(QLatin1String(document.numberColumn));
    m_number->setFrame(false);
    top->addWidget(m_number);
    top->addStretch();
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    m_panel = new QGroupBox;
    m_fields = new QGridLayout(m_panel);
    middle->addWidget(m_panel, 1);
    m_side = new QVBoxLayout;
    middle->addLayout(m_side);
    layout->addLayout(middle, 1);
    addEditablePart(m_panel);
    addEditablePart(m_number);

    // Each top button goes in just before the trailing stretch. With the caption, the number box
    // and the stretch, count() is 3, so Find goes in at 2. New then goes in at 3, after Find,
    // which keeps the table's order.
    for (int i = 0; i < int(std::size(commandButtons)); ++i) {
        QPushButton *b =
            addCommand(commandButtons[i].first, QString::fromUtf8(commandButtons[i].second));
        if (i < topCommands)
            top->insertWidget(top->count() - 1, b);
        else
            m_side->addWidget(b);
    }
    // This stretch keeps the side buttons at the top. addNotes() inserts its lines above it.
    m_side->addStretch();
    button(Command::New)->setText(QString::fromUtf8(document.newCaption));
    button(Command::Modify)->setVisible(document.hasModify);
    // A pick refused as deleted: the lists offered are read again, the deleted row gone.
    m_frame->picksRead = [this] {
        for (auto it = m_pickBoxes.cbegin(); it != m_pickBoxes.cend(); ++it) {
            const PickList &list = m_frame->pickList(it.key().constData());
            m_links->setChoices(it.value(), list.names, list.keys);
        }
        showState();
    };
}

AccountWindow::~AccountWindow() = default;

QWidget *AccountWindow::editOf(const QString &column) const
{
    return m_links->editOf(column);
}

QLabel *AccountWindow::caption(const QString &text, bool required)
{
    return fieldCaption(text, required);
}

// Under the commands, above the space that keeps them together at the top.
void AccountWindow::addNotes(const QStringList &lines)
{
    // Each line becomes its own label, inserted just before the stretch, so the lines keep their
    // order below the commands.
    for (const QString &line : lines)
        m_side->insertWidget(m_side->count() - 1, new QLabel(line));
}

AccountWindow::PickRow AccountWindow::pickRow(const std::function<void()> &pick)
{
    // The layout is returned without a parent, and the caller places it in the field grid.
    // autoDefault is off, so the button doesn't become the default when it has focus.
    PickRow row{new QLineEdit, new QPushButton(QStringLiteral("…")), new QHBoxLayout};
    row.edit->setReadOnly(true);
    row.button->setAutoDefault(false);
    connect(row.button, &QPushButton::clicked, this, pick);
    row.layout->addWidget(row.edit, 1);
    row.layout->addWidget(row.button);
    return row;
}

QComboBox *AccountWindow::pickChoice(const char *column)
{
    const PickList &list = m_frame->pickList(column);
    QComboBox *box = m_links->choice(QLatin1String(column), list.names, list.keys);
    // A second call for the same column replaces the earlier box in the hash, and only the last
    // box is refilled.
    m_pickBoxes.insert(QByteArray(column), box);
    return box;
}

void AccountWindow::start()
{
    // Key 0 loads the new, unsaved document that the window opens with.
    m_frame->Load(0);
}

DocumentFrame::Buttons AccountWindow::enabled() const
{
    const AccountFrame::Commands c = m_frame->commands();
    // Preview and the field state each fill two of the base class's button slots.
    return {c.save, c.modify, c.remove, c.preview, c.preview, c.fields, c.fields};
}

void AccountWindow::reloadFinder()
{
    // Before the first find there is no finder, and nothing is reloaded.
    if (m_finder)
        m_finder->Reload();
}

void AccountWindow::find()
{
    // The figures table is passed only when the document checks figures and has no separate figure
    // table. Without it, the finder runs no check after its lists open.
    if (!m_finder) {
        const AccountDocument &document = m_frame->document();
        m_finder = new AccountFinder(
            data(), *document.finder, this,
            document.checksFigures && !document.figureTable ? document.table : nullptr);
        m_finder->Open();
    } else if (m_finder->member().firstListEveryTime) {
        m_finder->Open();
    }
    // A cancel, or a picked row whose key is 0, leaves the current document loaded.
    if (modal(*m_finder) != PickerDialog::Picked || m_finder->SelectedDjBh == 0)
        return;
    m_frame->Load(m_finder->SelectedDjBh);
    found(*m_finder);
    showState();
}

void AccountWindow::saved()
{
    // A document that closes on save never reloads the finder, because the window goes away.
    if (m_frame->document().closesOnSave)
        close();
    else if (saveReloadsFinder())
        reloadFinder();
}

void AccountWindow::removed()
{
    reloadFinder();
}

QWidget *AccountWindow::refusedControl() const
{
    // This is null when the refused column has no linked edit.
    return m_links->editOf(m_frame->refusal().column);
}

bool AccountWindow::previewable() const
{
    // Preview needs the header data set to be open.
    return m_frame->header().active();
}
