/*
 * Customer maintenance window on RecordWindow: the form and the read-only code edit come from the
 * base class, and the buttons drive loadRecord, writeRecord and removeRecord. After each
 * successful save or delete, the finder's list is reloaded and the form is emptied with
 * LoadCustomer(0). The finder dialog is built on the first "查询" and kept for later use. On
 * destruction, the data module's two customer lists are reopened if they are open.
 */
#include "customerwindow.h"

#include "messageboxvoice.h"
#include "messages.h"
#include "popups.h"
#include "savetypes.h"
#include "tdata.h"
#include "tmain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormkhgl::TFormkhgl(Tdata &data, QWidget *parent)
    : RecordWindow(data, CustomerFile::record(), parent)
{
    setWindowTitle(QStringLiteral("客户资料管理"));
    resize(820, 520);

    auto *top = new QHBoxLayout;
    btnFind = new QPushButton(QStringLiteral("查询"));
    btnNew = new QPushButton(QStringLiteral("新单"));
    btnDelete = new QPushButton(QStringLiteral("删除"));
    for (QPushButton *button : {btnFind, btnNew, btnDelete})
        top->addWidget(button);
    top->addStretch();

    auto *code = new QHBoxLayout;
    EditKhdm = codeEdit();
    code->addWidget(new QLabel(QStringLiteral("编号")));
    code->addWidget(EditKhdm);
    code->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(code);
    left->addWidget(form()->page(QStringLiteral("khqc"), QStringLiteral("jyfw"), 2), 1);

    auto *right = new QVBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    right->addWidget(btnSave);
    right->addWidget(btnClose);
    right->addStretch();

    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(right);

    connect(btnFind, &QPushButton::clicked, this, &TFormkhgl::FindClick);
    connect(btnNew, &QPushButton::clicked, this, &TFormkhgl::NewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormkhgl::DeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TFormkhgl::SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    InstallEnterAsTab(this);
    // Starts on the empty form of a new customer.
    LoadCustomer(0);
}

// The windows that list customers through the data module's lists see the changes.
TFormkhgl::~TFormkhgl()
{
    // Only lists that are already open are reopened; a closed one is left for its next user to
    // open.
    for (Query *list : {&data().RAdo_khda(), &data().Ado_khda()}) {
        if (!list->active())
            continue;
        try {
            list->close();
            list->open();
        } catch (const std::exception &) {
            // The list stays closed; its next user opens it again.
        }
    }
}

void TFormkhgl::FindClick()
{
    // Built once with this window as parent. Since m_finder is a QPointer, it reads null again if
    // the dialog is destroyed, and the next "查询" builds a new one.
    if (!m_finder) {
        try {
            m_finder = new TFormKhFind(data(), this);
        } catch (const std::exception &e) {
            Messages::error(this, QString::fromStdString(e.what()));
            return;
        }
    }
    // Besides the Picked answer, a key of 0 is also skipped, since clearResult leaves 0 when
    // nothing was taken.
    if (ModalRun::exec(*m_finder) == PickerDialog::Picked && m_finder->KhBh != 0)
        LoadCustomer(m_finder->KhBh);
}

void TFormkhgl::reloadFinder()
{
    if (m_finder)
        m_finder->Reload();
}

bool TFormkhgl::SaveClick()
{
    // A failed write leaves the form as it is, so the operator can correct it and save again.
    if (!writeRecord())
        return false;
    MessageBoxVoice(this).tellDone(savedText());
    reloadFinder();
    LoadCustomer(0);
    return true;
}

void TFormkhgl::DeleteClick()
{
    // The question comes before the key check, so on an empty new form the operator is asked and
    // then nothing happens.
    if (!Messages::askYesNo(this, QStringLiteral("你真的要删除当前这个客户吗？")))
        return;
    const int key = customerKey();
    if (key == 0)
        return;
    // removeRecord gets the failure text to show; on failure the form keeps the customer.
    if (!removeRecord(QStringLiteral("删除客户失败！")))
        return;
    MessageBoxVoice(this).tellDone(QStringLiteral("删除客户成功！"));
    reloadFinder();
    LoadCustomer(0);
}
