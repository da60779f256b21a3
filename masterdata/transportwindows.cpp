/*
 * Runs two catalogue windows, the regional freight standard and the vehicles, from one
 * TransportListWindow class. A TransportList record supplies each window's texts, report template,
 * shared list in Tdata and optional checks. The window prepares its editable query for the
 * catalogue table and refuses a post that lacks a required value. It also wires the optional save
 * and removal checks. On destruction, the shared list is reopened so that bill windows read the
 * edits.
 */
#include "transportwindows.h"

#include "cataloguetables.h"
#include "catalogueuse.h"
#include "dataseterror.h"
#include "datasetsource.h"
#include "messageboxvoice.h"
#include "printbutton.h"
#include "printedtemplates.h"
#include "tdata.h"
#include "vehicleplates.h"

#include <QCloseEvent>
#include <QPushButton>

namespace
{

// The freight list has no saved message and no checks: the defaults leave both checks null.
const TransportList FreightRegions{catalogues::freightRegions,
                                   u"内部运输标准",
                                   u"你真的要删除当前运输标准吗？",
                                   u"内部运输标准",
                                   printedtemplates::FreightRegions,
                                   nullptr,
                                   &Tdata::ADO_DQ};

// A vehicle named by a reward or a freight bill stays: a reward being saved with it took its row
// first, so the delete waits for it and then finds the reward.
void refuseVehicleInUse(RemoteConnection &db, const QVariant &key)
{
    // The delete is refused while any of the vehicle references names the key, and TFormClgl's
    // in-use message is shown.
    catalogueuse::refuseWhileNamed(db, {"yscl", "cl_bh", "cph"}, catalogueuse::vehicleReferences(),
                                   key, TFormClgl::inUseMessage());
}

// Vehicles tell the operator on a save, refuse the delete of a vehicle in use, and check the plate
// on each save.
const TransportList Vehicles{catalogues::vehicles,
                             u"车辆管理",
                             u"你真的要删除当前这辆车吗？",
                             u"车辆管理",
                             printedtemplates::Vehicles,
                             u"车辆信息保存成功！",
                             &Tdata::ADO_Cl,
                             &refuseVehicleInUse,
                             &vehicleplates::refuseTaken};

} // namespace

bool TransportListWindow::holdsUnsavedInput() const
{
    return ADOQuery.editing();
}

TransportListWindow::TransportListWindow(Tdata &data, const TransportList &list, QWidget *parent)
    : CatalogueFrame(data, QString::fromUtf16(list.caption), parent), m_data(data), m_list(list)
{
    const CatalogueTable &table = list.table();
    catalogues::prepare(ADOQuery, table, data.RADO());
    // Before each post, a missing required value shows its message and throws DataSetError, which
    // stops the post, so the row stays in edit.
    ADOQuery.events().beforePost.add([this, &table](DataSet &rows) {
        const QString missing = catalogues::missingValueMessage(rows, table);
        if (missing.isEmpty())
            return;
        Messages::warning(this, missing);
        throw DataSetError();
    });
    addPage(QString(), ADOQuery, table, dgEnterToTab | dgAllowInsert | dgAutoWidth);
    // The checks are wrapped so that each call uses the current connection from `m_data`.
    if (list.saveCheck)
        setTake(ADOQuery, [this, check = list.saveCheck](const QVariantMap &values) {
            check(m_data.RADO(), values);
        });
    if (list.removalCheck)
        setRemovalCheck(ADOQuery, [this, check = list.removalCheck](const QVariant &key) {
            check(m_data.RADO(), key);
        });
    addButton(QStringLiteral("新增"), [this] { appendRow(); });
    addButton(QStringLiteral("删除"), [this] { DeleteRow(); });
    addButton(QStringLiteral("保存"), [this] { SaveRow(); });
    addButton(QStringLiteral("打印"), [this] { Print(); });
    keepDesignToAdministrator(addButton(QStringLiteral("报表设计"), [this] { Design(); }), data);
    addButton(QStringLiteral("关闭"), [this] { close(); });
    catalogues::openLabelled(ADOQuery, table);
    resize(720, 460);
}

// The shared list is reopened so that bill windows see the edits. A failure is swallowed, since a
// destructor must not throw.
TransportListWindow::~TransportListWindow()
{
    try {
        catalogues::reopen((m_data.*m_list.sharedList)());
    } catch (const std::exception &) {
        // The list is read again when a bill window next opens it.
    }
}

QString TransportListWindow::editingQuestion()
{
    return QStringLiteral("数据处于编辑状态，你是否需要保存？");
}

void TransportListWindow::DeleteRow()
{
    // With no open or no current row, there is nothing to delete.
    if (!ADOQuery.active() || ADOQuery.isEmpty())
        return;
    if (Messages::askYesNo(this, QString::fromUtf16(m_list.deleteQuestion)))
        guarded([this] { ADOQuery.deleteRecord(); });
}

bool TransportListWindow::SaveRow()
{
    // Answers false when no row is in edit, since there is nothing to write.
    if (!ADOQuery.active() || !ADOQuery.editing())
        return false;
    // A refused post, from a missing value or the save check, answers false and shows no saved
    // message.
    if (!guarded([this] { ADOQuery.post(); }))
        return false;
    if (m_list.savedMessage)
        MessageBoxVoice(this).tellDone(QString::fromUtf16(m_list.savedMessage));
    return true;
}

void TransportListWindow::HandReport()
{
    Report &report = m_data.NewReport();
    report.addDataSet(QString::fromUtf16(m_list.reportDataSet), reportSourceOf(ADOQuery));
}

void TransportListWindow::Print()
{
    if (!ADOQuery.active())
        return;
    HandReport();
    m_data.PreviewReport(m_list.reportTemplate, this);
}

void TransportListWindow::Design()
{
    HandReport();
    m_data.DesignReport(m_list.reportTemplate, this);
}

void TransportListWindow::closeEvent(QCloseEvent *event)
{
    if (ADOQuery.editing()) {
        // "是" keeps the window open with the edit. When the operator answers "否" or
        // `unsavedInputLetGo` allows it, the edit is dropped before the frame closes.
        if (!unsavedInputLetGo() && Messages::askYesNo(this, editingQuestion())) {
            event->ignore();
            return;
        }
        ADOQuery.cancel();
    }
    CatalogueFrame::closeEvent(event);
}

TFormNbysbz::TFormNbysbz(Tdata &data, QWidget *parent)
    : TransportListWindow(data, FreightRegions, parent)
{
}

TFormClgl::TFormClgl(Tdata &data, QWidget *parent) : TransportListWindow(data, Vehicles, parent) {}

QString TFormClgl::inUseMessage()
{
    return QStringLiteral("该车辆已经被使用，不能删除。");
}
