#include "customerwindow.h"

#include "clock.h"
#include "customerfinder.h"
#include "messages.h"
#include "popups.h"
#include "recordform.h"
#include "tdata.h"
#include "tmain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormkhgl::TFormkhgl(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_file(data.RADO()), m_khda(&data.RADO())
{
    CustomerFile::setUp(m_khda);
    setWindowTitle(QStringLiteral("客户资料管理"));
    resize(820, 520);
    m_form = new RecordForm(CustomerFile::formFields(), this);

    auto *top = new QHBoxLayout;
    btnFind = new QPushButton(QStringLiteral("查询"));
    btnNew = new QPushButton(QStringLiteral("新单"));
    btnDelete = new QPushButton(QStringLiteral("删除"));
    for (QPushButton *button : {btnFind, btnNew, btnDelete})
        top->addWidget(button);
    top->addStretch();

    auto *code = new QHBoxLayout;
    EditKhdm = new QLineEdit;
    EditKhdm->setReadOnly(true);
    EditKhdm->setFocusPolicy(Qt::NoFocus);
    code->addWidget(new QLabel(QStringLiteral("编号")));
    code->addWidget(EditKhdm);
    code->addStretch();

    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(code);
    left->addWidget(m_form->page(QStringLiteral("khqc"), QStringLiteral("jyfw"), 2), 1);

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
    connect(m_form, &RecordForm::changedByOperator, this, &TFormkhgl::startNewRecord);
    InstallEnterAsTab(this);
    LoadCustomer(0);
}

// The windows that list customers through the data module's lists see the changes.
TFormkhgl::~TFormkhgl()
{
    for (Query *list : {&m_data.RAdo_khda(), &m_data.Ado_khda()}) {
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

void TFormkhgl::LoadCustomer(int khBh)
{
    m_khBh = khBh;
    try {
        m_khda.close();
        m_khda.setParam(QStringLiteral("_kh_bh"), khBh);
        m_khda.open();
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    if (!m_khda.active() || m_khda.isEmpty())
        m_khBh = 0;
    m_form->fill(m_khda);
    EditKhdm->setText(m_khBh == 0 ? QString()
                                  : m_khda.fieldByName(QStringLiteral("khdm"))->asString());
}

void TFormkhgl::startNewRecord()
{
    if (m_khBh == 0 && EditKhdm->text().isEmpty())
        EditKhdm->setText(CustomerFile::newCode(Clock::now()));
}

void TFormkhgl::FindClick()
{
    if (!m_finder) {
        try {
            m_finder = new TFormKhFind(m_data, this);
        } catch (const std::exception &e) {
            Messages::error(this, QString::fromStdString(e.what()));
            return;
        }
    }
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
    const QString tooLong = m_form->tooLong(m_form->values());
    if (!tooLong.isEmpty()) {
        Messages::warning(this, tooLong);
        return false;
    }
    // Only a changed record is written; a failure is rolled back and the form keeps the
    // operator's changes for another try.
    const bool saved =
        !m_form->edited() ||
        m_data.RunSave(
            [&] {
                m_form->writeTo(m_khda, {{QStringLiteral("khdm"), EditKhdm->text()}});
                m_khda.applyUpdates();
            },
            [](const QString &) {});
    if (!saved)
        return false;
    Messages::warning(this, QStringLiteral("保存成功！"));
    reloadFinder();
    LoadCustomer(0);
    return true;
}

void TFormkhgl::DeleteClick()
{
    if (!Messages::askYesNo(this, QStringLiteral("你真的要删除当前这个客户吗？"),
                            Messages::Icon::Warning))
        return;
    if (m_khBh == 0)
        return;
    bool used = false;
    const bool deleted = m_data.RunSave(
        this, QStringLiteral("删除客户失败！"),
        [&] {
            used = m_file.contractCount(m_khBh) > 0;
            if (used)
                throw SaveRefused();
            m_file.remove(m_khBh);
        },
        Transaction::Mode::AlwaysBegin);
    if (used) {
        Messages::warning(this, QStringLiteral("删除客户失败！"));
        Messages::warning(this, QStringLiteral("该客户存在合同，不能删除！"));
        return;
    }
    if (!deleted)
        return;
    Messages::warning(this, QStringLiteral("删除客户成功！"));
    reloadFinder();
    LoadCustomer(0);
}
