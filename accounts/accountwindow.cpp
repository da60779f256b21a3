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

struct CommandButton {
    AccountWindow::Command command;
    const char *caption;
    void (AccountWindow::*click)();
};

// The commands in their order: the first three above the fields, the others beside them.
const CommandButton commandButtons[] = {
    {AccountWindow::Command::Find, "查询", &AccountWindow::findClick},
    {AccountWindow::Command::New, "新单", &AccountWindow::newClick},
    {AccountWindow::Command::Remove, "删除", &AccountWindow::removeClick},
    {AccountWindow::Command::Save, "保存", &AccountWindow::saveClick},
    {AccountWindow::Command::Modify, "修改", &AccountWindow::modifyClick},
    {AccountWindow::Command::Preview, "打印预览", &AccountWindow::previewClick},
    {AccountWindow::Command::Close, "关闭", &AccountWindow::closeClick},
    {AccountWindow::Command::Design, "报表设计", &AccountWindow::designClick},
};
constexpr int topCommands = 3;

} // namespace

AccountWindow::AccountWindow(std::unique_ptr<AccountFrame> frame, const QString &numberCaption,
                             QWidget *parent)
    : QWidget(parent), m_frame(std::move(frame))
{
    const AccountDocument &document = m_frame->document();
    setWindowTitle(QString::fromUtf8(document.caption));
    m_frame->setVoice(m_voice);
    m_frame->stateShown = [this] { applyState(); };
    m_links = new FieldLinks(
        m_frame->header(), [this] { m_frame->editHeader(); }, this);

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

    for (int i = 0; i < int(std::size(commandButtons)); ++i) {
        const CommandButton &c = commandButtons[i];
        auto *b = new QPushButton(QString::fromUtf8(c.caption));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, click = c.click] { (this->*click)(); });
        if (i < topCommands)
            top->insertWidget(top->count() - 1, b);
        else
            m_side->addWidget(b);
        m_buttons << b;
    }
    m_side->addStretch();
    button(Command::New)->setText(QString::fromUtf8(document.newCaption));
    button(Command::Modify)->setVisible(document.hasModify);
    button(Command::Design)->setVisible(data().loginState().isAdministrator());
}

AccountWindow::~AccountWindow() = default;

QPushButton *AccountWindow::button(Command command) const
{
    return m_buttons.value(int(command));
}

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
    for (const QString &line : lines)
        m_side->insertWidget(m_side->count() - 1, new QLabel(line));
}

AccountWindow::PickRow AccountWindow::pickRow(const std::function<void()> &pick)
{
    PickRow row{new QLineEdit, new QPushButton(QStringLiteral("…")), new QHBoxLayout};
    row.edit->setReadOnly(true);
    row.button->setAutoDefault(false);
    connect(row.button, &QPushButton::clicked, this, pick);
    row.layout->addWidget(row.edit, 1);
    row.layout->addWidget(row.button);
    return row;
}

int AccountWindow::modal(QDialog &dialog)
{
    return showModal ? showModal(dialog) : dialog.exec();
}

void AccountWindow::start()
{
    m_frame->Load(0);
}

void AccountWindow::applyState()
{
    const AccountFrame::Commands c = m_frame->commands();
    m_panel->setEnabled(c.fields);
    m_number->setEnabled(c.fields);
    button(Command::Save)->setEnabled(c.save);
    button(Command::Modify)->setEnabled(c.modify);
    button(Command::Remove)->setEnabled(c.remove);
    button(Command::Preview)->setEnabled(c.preview);
    showState();
}

void AccountWindow::reloadFinder()
{
    if (m_finder)
        m_finder->Reload();
}

void AccountWindow::findClick()
{
    if (!m_finder) {
        m_finder = new AccountFinder(data(), *m_frame->document().finder, this);
        m_finder->Open();
    } else if (m_finder->member().firstListEveryTime) {
        m_finder->Open();
    }
    if (modal(*m_finder) != PickerDialog::Picked || m_finder->SelectedDjBh == 0)
        return;
    m_frame->Load(m_finder->SelectedDjBh);
    found(*m_finder);
    showState();
}

void AccountWindow::newClick()
{
    m_frame->Load(0);
}

void AccountWindow::removeClick()
{
    if (m_frame->remove())
        reloadFinder();
}

void AccountWindow::saveClick()
{
    if (m_frame->save()) {
        if (m_frame->document().closesOnSave)
            close();
        else if (saveReloadsFinder())
            reloadFinder();
        return;
    }
    if (QWidget *edit = m_links->editOf(m_frame->refusedColumn()))
        edit->setFocus();
}

void AccountWindow::modifyClick()
{
    m_frame->beginEditing();
}

void AccountWindow::previewClick()
{
    if (!m_frame->header().active())
        return;
    m_frame->handReport();
    data().PreviewReport(m_frame->document().reportTemplate, this);
}

void AccountWindow::designClick()
{
    m_frame->handReport(true);
    data().DesignReport(m_frame->document().reportTemplate, this);
}

void AccountWindow::closeClick()
{
    if (m_frame->document().asksBeforeClosing && m_frame->asksBeforeClosing() &&
        !m_voice.ask(QStringLiteral("数据已改变，是否不保存直接退出？"),
                     OperatorVoice::Tone::Warning))
        return;
    close();
}

// Every frame of the family is made on the data module its window is given.
Tdata &AccountWindow::data()
{
    return static_cast<Tdata &>(m_frame->data());
}
