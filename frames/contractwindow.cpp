/*
 * Builds the window that every contract window shares. The top row holds the number, the lessee
 * and "查询", "订合同" and "删除"; the pages sit beside a right column of "保存", "修改", the previews, "关闭"
 * and the designs. Enabled state passes through open(), allowSave() and showLocked(): LoadContract
 * picks locked or open by whether the document is saved, while save, delete and "修改" move between
 * these states. Each load and each save ends with the field links refreshed and showState().
 * Pickers run through showModal, and closing asks DocumentWindow::mayClose with
 * holdsUnsavedInput().
 */
#include "contractwindow.h"

#include "discardquestion.h"
#include "editright.h"
#include "fieldlinks.h"
#include "popups.h"
#include "printbutton.h"
#include "query.h"
#include "requiredcaption.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// showModal starts as ModalRun::exec. A test may replace it to answer the pickers.
ContractWindow::ContractWindow(Tdata &data, ContractDocument &contract, const Setup &setup,
                               QWidget *parent)
    : QWidget(parent), showModal(&ModalRun::exec), m_data(data), m_contract(contract),
      m_setup(setup), m_contracts(data, this)
{
    setWindowTitle(setup.title);
    resize(setup.size);
    m_contract.setVoice(m_voice);
    // The picker lists only contracts of the document's class. This is set before any pick, as
    // ContractPicking requires.
    m_contracts.offerClass(m_contract.contractClass());
    m_links = new FieldLinks(
        m_contract.header(), {QStringLiteral("htkzb"), QStringLiteral("htzl")},
        [this] { m_contract.editHeader(); }, this);

    auto *top = new QHBoxLayout;
    editHtbh = m_links->text(QStringLiteral("htbh"));
    top->addWidget(fieldCaption(QStringLiteral("合同编号")));
    top->addWidget(editHtbh);
    top->addWidget(fieldCaption(setup.lesseeCaption, setup.lesseeRequired));
    top->addWidget(m_links->display(QStringLiteral("F_C_dwmc")), 1);
    const auto command = [this](const char *caption, void (ContractWindow::*click)()) {
        auto *button = new QPushButton(QString::fromUtf8(caption));
        connect(button, &QPushButton::clicked, this, click);
        return button;
    };
    btnQuery = command("查询", &ContractWindow::QueryClick);
    btnNew = command("订合同", &ContractWindow::NewClick);
    btnDelete = command("删除", &ContractWindow::DeleteClick);
    for (QPushButton *b : {btnQuery, btnNew, btnDelete})
        top->addWidget(b);

    pages = new QTabWidget;
    pages->setTabPosition(QTabWidget::South);

    m_commandColumn = new QVBoxLayout;
    btnSave = command("保存", &ContractWindow::SaveClick);
    btnModify = command("修改", &ContractWindow::ModifyClick);
    btnClose = command("关闭", &ContractWindow::CloseClick);
    // Each printout gets a preview and a design button bound to its template. Design buttons go
    // through keepDesignToAdministrator.
    for (const Printout &p : setup.printouts) {
        auto *preview = new QPushButton(p.preview);
        connect(preview, &QPushButton::clicked, this, [this, n = p.reportTemplate] { Preview(n); });
        previewButtons << preview;
        auto *design = new QPushButton(p.design);
        connect(design, &QPushButton::clicked, this, [this, n = p.reportTemplate] { Design(n); });
        keepDesignToAdministrator(design, data);
        designButtons << design;
    }
    // Column order: "保存", "修改", the previews, "关闭", then the designs.
    for (QPushButton *b : QList<QPushButton *>{btnSave, btnModify} + previewButtons +
                              QList<QPushButton *>{btnClose} + designButtons)
        m_commandColumn->addWidget(b);

    auto *body = new QHBoxLayout;
    body->addWidget(pages, 1);
    body->addLayout(m_commandColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
}

// The bill windows pick from the contract list of the data module: it is read again, so they
// see what this window saved.
ContractWindow::~ContractWindow()
{
    Query &list = m_data.ADO_htzl();
    if (!list.active())
        return;
    try {
        list.close();
        list.open();
    } catch (const std::exception &) {
        // The list opens again with the next window that uses it.
    }
}

void ContractWindow::setPlace(ContractDocument::Place place, int page, QWidget *edit)
{
    m_places.insert(place, {page, edit});
}

// The save button, the saving parts and the document's editing flag always change together.
void ContractWindow::allowSave(bool on)
{
    btnSave->setEnabled(on);
    for (QWidget *part : std::as_const(m_savingParts))
        part->setEnabled(on);
    m_contract.setEditing(on);
}

void ContractWindow::open(bool on)
{
    // Opening also switches the number edit and the save state, then tells the derived window
    // through opened().
    for (QWidget *part : std::as_const(m_editableParts))
        part->setEnabled(on);
    editHtbh->setEnabled(on);
    allowSave(on);
    opened(on);
}

// A saved contract: its printouts on, "修改" and "删除" by the contract edit right.
void ContractWindow::showLocked()
{
    open(false);
    for (QPushButton *preview : std::as_const(previewButtons))
        preview->setEnabled(true);
    btnModify->setEnabled(m_contract.mayChangeSaved());
    btnDelete->setEnabled(m_contract.mayChangeSaved());
}

void ContractWindow::LoadContract(int id)
{
    // A failed load is only shown as a warning. The window is then set by whatever isSaved()
    // reports.
    try {
        m_contract.load(id);
    } catch (const std::exception &e) {
        Messages::warning(this, QString::fromStdString(e.what()));
    }
    if (m_contract.isSaved()) {
        showLocked();
    } else {
        open(true);
        // A new contract has nothing to change, delete or print yet.
        for (QPushButton *b : QList<QPushButton *>{btnModify, btnDelete} + previewButtons)
            b->setEnabled(false);
    }
    m_links->refresh();
    showState();
}

void ContractWindow::QueryClick()
{
    const PickedContract picked = m_contracts.pick(showModal);
    // Id 0 means nothing was picked, and the window stays as it is.
    if (picked.id != 0)
        LoadContract(picked.id);
}

void ContractWindow::NewClick()
{
    LoadContract(0);
}

void ContractWindow::ModifyClick()
{
    open(true);
    // "删除" keeps whatever showLocked left it.
    btnModify->setEnabled(false);
}

void ContractWindow::showRefusal()
{
    const auto place = m_places.constFind(m_contract.refusedAt());
    // A refusal at a place no window registered moves nothing.
    if (place == m_places.cend())
        return;
    pages->setCurrentIndex(place->first);
    if (place->second)
        place->second->setFocus();
}

void ContractWindow::SaveClick()
{
    if (!m_contract.save()) {
        showRefusal();
    } else if (m_setup.afterSave == AfterSave::Locked) {
        showLocked();
    } else {
        allowSave(false);
        btnModify->setEnabled(true);
        for (QPushButton *preview : std::as_const(previewButtons))
            preview->setEnabled(true);
    }
    m_links->refresh();
    showState();
}

void ContractWindow::DeleteClick()
{
    if (!m_contract.remove())
        return;
    LoadContract(0);
    // The picker's list is read again so the deleted contract leaves it.
    m_contracts.reload();
}

void ContractWindow::handReport()
{
    m_contract.handReport();
}

void ContractWindow::Preview(int reportTemplate)
{
    // Preview needs an open header. Design goes ahead without one.
    if (!m_contract.header().active())
        return;
    handReport();
    m_data.PreviewReport(reportTemplate, this);
}

void ContractWindow::Design(int reportTemplate)
{
    handReport();
    m_data.DesignReport(reportTemplate, this);
}

bool ContractWindow::holdsUnsavedInput() const
{
    // CloseQuestion::Never always reports nothing unsaved, and so does an operator without the
    // bill edit right.
    return m_setup.closeQuestion != DocumentWindow::CloseQuestion::Never &&
           m_contract.dataChanged() && editright::granted(m_data, editright::Flag::Bill);
}

void ContractWindow::CloseClick()
{
    if (DocumentWindow::mayClose(this, m_setup.closeQuestion, true, holdsUnsavedInput()))
        close();
}

void ContractWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(
        DocumentWindow::mayClose(this, m_setup.closeQuestion, false, holdsUnsavedInput()));
}
