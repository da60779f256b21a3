/*
 * Builds the staff window on a RecordWindow over the staff file's record. Find, new and delete sit
 * in a top row beside the shown code, the form's pages fill three tabs, and save, preview, design
 * and close sit in a right-hand column. The person picker is made on the first find and held in a
 * QPointer. `m_reloadPicker` asks for the picker's list to be read again the next time it opens.
 * Preview and design first register the record, with the captions of its choices, on the shared
 * report.
 */
#include "staffwindow.h"

#include "datasetsource.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "popups.h"
#include "printbutton.h"
#include "recordform.h"
#include "savetypes.h"
#include "stafffile.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormRsda::TFormRsda(Tdata &data, QWidget *parent) : RecordWindow(data, StaffFile::record(), parent)
{
    setWindowTitle(QStringLiteral("人事管理"));
    resize(760, 460);

    auto *top = new QHBoxLayout;
    btnFind = new QPushButton(QStringLiteral("查询"));
    btnNew = new QPushButton(QStringLiteral("新建"));
    btnDelete = new QPushButton(QStringLiteral("删除"));
    for (QPushButton *button : {btnFind, btnNew, btnDelete})
        top->addWidget(button);
    top->addStretch();
    EditRydm = codeEdit();
    top->addWidget(new QLabel(QStringLiteral("编号")));
    top->addWidget(EditRydm);

    tabs = new QTabWidget;
    tabs->setTabPosition(QTabWidget::South);
    tabs->addTab(form()->page(QStringLiteral("xm"), QStringLiteral("xl"), 2),
                 QStringLiteral("基本资料"));
    tabs->addTab(form()->page(QStringLiteral("yddh"), QStringLiteral("yb"), 2),
                 QStringLiteral("联系信息"));
    tabs->addTab(form()->editor(QStringLiteral("bz")), QStringLiteral("备注"));

    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(tabs, 1);

    auto *right = new QVBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存"));
    btnPreview = new QPushButton(QStringLiteral("打印预览"));
    btnDesign = new QPushButton(QStringLiteral("报表设计"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *button : {btnSave, btnPreview, btnDesign, btnClose})
        right->addWidget(button);
    right->addStretch();
    keepDesignToAdministrator(btnDesign, data);

    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addLayout(right);

    connect(btnFind, &QPushButton::clicked, this, &TFormRsda::FindClick);
    connect(btnNew, &QPushButton::clicked, this, &TFormRsda::NewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormRsda::DeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TFormRsda::SaveClick);
    connect(btnPreview, &QPushButton::clicked, this, &TFormRsda::PreviewClick);
    connect(btnDesign, &QPushButton::clicked, this, &TFormRsda::DesignClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Starts on the empty form of a new employee.
    LoadPerson(0);
}

void TFormRsda::FindClick()
{
    // The picker is built only on the first find. If its constructor throws, the error is shown
    // and no picker is kept, so the next find tries again. A picker built just now has read its
    // list already, so the reload flag is cleared.
    if (!m_picker) {
        try {
            m_picker = new TFormRsdaList(data(), this);
        } catch (const std::exception &e) {
            Messages::error(this, QString::fromStdString(e.what()));
            return;
        }
        m_reloadPicker = false;
    }
    if (m_reloadPicker) {
        m_picker->Reload();
        m_reloadPicker = false;
    }
    // Only a pick with a positive key loads an employee; a cancelled pick or a key of 0 leaves the
    // form as it is.
    if (ModalRun::exec(*m_picker) == PickerDialog::Picked && m_picker->RsBh > 0)
        LoadPerson(m_picker->RsBh);
}

void TFormRsda::NewClick()
{
    // Marks the picker's list to be read again on the next find, so that an employee saved from
    // this new form is listed there.
    m_reloadPicker = true;
    LoadPerson(0);
}

bool TFormRsda::SaveClick()
{
    if (!writeRecord())
        return false;
    MessageBoxVoice(this).tellDone(savedText());
    return true;
}

void TFormRsda::DeleteClick()
{
    // A key of 0 is the empty form of a new employee, which has nothing stored to delete.
    if (!Messages::askYesNo(this, QStringLiteral("你真的要删除这份人事档案吗？")) ||
        personKey() == 0)
        return;
    // The key is taken before the delete, so that a failed delete can load the same employee
    // again.
    const int key = personKey();
    const bool deleted = removeRecord(QStringLiteral("删除档案失败！"));
    if (!deleted) {
        // The employee stays loaded as the database still holds it.
        LoadPerson(key);
        return;
    }
    MessageBoxVoice(this).tellDone(QStringLiteral("删除档案成功！"));
    LoadPerson(0);
    // The picker's list still names the deleted employee, so an existing picker reads it again at
    // once.
    if (m_picker)
        m_picker->Reload();
}

void TFormRsda::registerRecord()
{
    Report &report = data().NewReport();
    report.addDataSet(QStringLiteral("人事档案"), reportSourceOf(record()));
    // A choice (the sex) prints as the form shows it, under its caption, not as its number.
    for (const FormField &f : StaffFile::formFields()) {
        if (f.kind != FormField::Kind::Choice)
            continue;
        // The stored number minus the field's base indexes the captions. For example, with a base
        // of 1, a stored 2 gives the caption at index 1. `QList::value` gives an empty string for
        // an index out of range.
        const qint64 value = record().fieldByName(QLatin1String(f.column))->asInteger();
        report.setVariable(QString::fromUtf8(f.caption), f.items.value(qsizetype(value - f.base)));
    }
}

void TFormRsda::PreviewClick()
{
    // Preview needs an open record. The design path below registers the record without this check.
    if (!record().active())
        return;
    registerRecord();
    data().PreviewReport(ReportTemplate, this);
}

void TFormRsda::DesignClick()
{
    registerRecord();
    data().DesignReport(ReportTemplate, this);
}

// An unsaved edit asks first; "是" keeps the window open so that the operator can save it.
void TFormRsda::closeEvent(QCloseEvent *event)
{
    // The window closes when the form is not edited, when `unsavedInputLetGo` allows it, or when
    // the operator answers "否".
    if (form()->edited() && !unsavedInputLetGo() &&
        Messages::askYesNo(this, QStringLiteral("数据处于编辑状态，请问是否需要保存？"))) {
        event->ignore();
        return;
    }
    event->accept();
}
