/*
 * Keeps the list of device expense types (table device_cflx, key bh) in one editable grid page of
 * a catalogue frame. The constructor prepares the query from a shared table description, then
 * attaches the page, removal check and buttons, and opens the query only at the end. A type is
 * deleted only when no expense record names it: both "删除" and the frame's removal check consult
 * the same device expense references. Saving posts the row being edited and then closes the
 * window.
 */
#include "deviceexpensetypes.h"

#include "cataloguetables.h"
#include "catalogueuse.h"
#include "messages.h"
#include "tdata.h"

namespace
{

// Built once on the first call and shared by every window. The prepare, page and open calls
// therefore all see one description: table, key bh, rows ordered by bh, and one 200-wide column
// zflx that must not be empty.
const CatalogueTable &expenseTypes()
{
    static const CatalogueTable table{"device_cflx",
                                      "bh",
                                      u"select * from device_cflx order by bh",
                                      {GridColumn::sized("zflx", u"杂费类型", 200)},
                                      {{"zflx", u"杂费类型不能为空！"}}};
    return table;
}

} // namespace

TFormDxsbcflxgl::TFormDxsbcflxgl(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("大型设备杂费类型管理"), parent), m_db(data.RADO())
{
    // Preparing comes first because the page, the check and the buttons are all attached to the
    // prepared query.
    catalogues::prepare(ADO_cflx, expenseTypes(), m_db);
    ADO_cflx.setInUseMessage(inUseMessage());
    addPage(QString(), ADO_cflx, expenseTypes(), dgEnterToTab | dgAutoWidth);
    // The frame runs this before a row is removed. It is given the table, key and name field, and
    // the same references that DeleteType consults.
    setRemovalCheck(ADO_cflx, [this](const QVariant &key) {
        catalogueuse::refuseWhileNamed(m_db, {"device_cflx", "bh", "zflx"},
                                       catalogueuse::deviceExpenseTypeReferences(), key,
                                       inUseMessage());
    });
    setHint(QStringLiteral("提示：对于已使用的杂费类型，仅量不要删除！"));
    addButton(QStringLiteral("增加"), [this] { appendRow(); });
    addButton(QStringLiteral("删除"), [this] { DeleteType(); });
    addButton(QStringLiteral("修改"), [this] {
        guarded([this] {
            // An empty list has no row to edit, so the click does nothing.
            if (!ADO_cflx.isEmpty())
                ADO_cflx.edit();
        });
    });
    addButton(QStringLiteral("保存"), [this] { SaveTypes(); });
    addButton(QStringLiteral("关闭"), [this] { close(); });
    catalogues::openLabelled(ADO_cflx, expenseTypes());
    resize(360, 420);
}

TFormDxsbcflxgl::~TFormDxsbcflxgl()
{
    ADO_cflx.close();
}

QString TFormDxsbcflxgl::deleteQuestion()
{
    return QStringLiteral("你真的要删除这种大型设备的杂费吗？");
}

QString TFormDxsbcflxgl::inUseMessage()
{
    return QStringLiteral("该杂费类型已被使用，不能删除！");
}

void TFormDxsbcflxgl::DeleteType()
{
    // There is nothing to delete when the query is closed or has no rows.
    if (!ADO_cflx.active() || ADO_cflx.isEmpty())
        return;
    const Field *key = ADO_cflx.fieldByName(QStringLiteral("bh"));
    bool inUse = false;
    // A null key is never looked up and counts as unused. A failed lookup shows the server's
    // message and deletes nothing.
    try {
        inUse = !key->isNull() &&
                catalogueuse::isNamed(m_db, catalogueuse::deviceExpenseTypeReferences(),
                                      key->asInteger());
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
        return;
    }
    if (inUse) {
        Messages::warning(this, inUseMessage());
        return;
    }
    // The row is deleted only after a yes answer, and the delete runs inside guarded.
    if (Messages::askYesNo(this, deleteQuestion()))
        guarded([this] { ADO_cflx.deleteRecord(); });
}

void TFormDxsbcflxgl::SaveTypes()
{
    const bool posted = guarded([this] {
        if (ADO_cflx.editing())
            ADO_cflx.post();
    });
    // The window closes only when guarded returns true. A failed post leaves the window open.
    if (posted)
        close();
}
