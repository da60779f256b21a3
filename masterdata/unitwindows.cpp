/*
 * Builds two catalogue windows on CatalogueFrame, each with one editable query page and a row of
 * buttons: units of measure and payment methods. A unit is never removed. "删除" sets its is_delete
 * to 1 and posts, and a take hook on that save refuses it while records still name the unit. A
 * payment method is deleted outright, but only when its is_delete flag is set. Both windows first
 * ask through mayRemove, and both save by posting the row and closing.
 */
#include "unitwindows.h"

#include "cataloguechanges.h"
#include "cataloguetables.h"
#include "catalogueuse.h"
#include "dataseterror.h"
#include "tdata.h"

namespace
{

// Shown by both windows.
const QString DefaultsHint = QStringLiteral("提示：系统缺省单位不能删除");

// Posts the row being edited, then closes the window.
void postAndClose(CatalogueFrame &window, DataSet &rows)
{
    // The window closes only when guarded reports that the post went through; a refused post
    // leaves it open for the operator to correct.
    if (window.guarded([&] { rows.checkBrowseMode(); }))
        window.close();
}

// The questions before a row goes: none while something still names it (the operator is
// told so), else the window's own question.
bool mayRemove(CatalogueFrame &window, const std::function<bool()> &inUse,
               const QString &inUseMessage, const QString &question)
{
    // A RemoteError from the lookup is shown and counts as a refusal, so a lookup that fails never
    // lets the row go.
    try {
        if (inUse()) {
            Messages::warning(&window, inUseMessage);
            return false;
        }
    } catch (const RemoteError &e) {
        Messages::error(&window, e.message());
        return false;
    }
    // The operator's question comes only after the row is known to be unused.
    return Messages::askYesNo(&window, question);
}

} // namespace

TFormjldw::TFormjldw(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("材料计量单位"), parent), m_db(data.RADO()),
      m_changes(data.catalogueChanges())
{
    catalogues::prepare(ADOjldw, catalogues::units(), m_db);
    // A new unit starts live (0), which is the only value RemoveUnit will act on.
    ADOjldw.events().newRecord.add(
        [](DataSet &rows) { rows.fieldByName(QStringLiteral("is_delete"))->setInteger(0); });
    addPage(QString(), ADOjldw, catalogues::units(), dgEnterToTab | dgAutoWidth);
    // A unit goes by being marked deleted: that save takes the unit's row before it looks for
    // the records naming it, so a record being saved with the unit is committed first.
    setTake(ADOjldw, [this](const QVariantMap &values) {
        // The check runs only for saves that mark the unit deleted; ordinary edits are stored
        // without looking for uses.
        if (values.value(QStringLiteral("is_delete")).toInt() == 1)
            catalogueuse::refuseUnitWhileNamed(m_db, values.value(QStringLiteral("bh")),
                                               inUseMessage());
    });
    setHint(DefaultsHint);
    addButton(QStringLiteral("增加"), [this] { appendRow(); });
    addButton(QStringLiteral("删除"), [this] { RemoveUnit(); });
    addButton(QStringLiteral("修改"), [] {});
    addButton(QStringLiteral("保存"), [this] { SaveUnits(); });
    addButton(QStringLiteral("取消"), [this] { close(); });
    catalogues::openLabelled(ADOjldw, catalogues::units());
    resize(360, 420);
}

TFormjldw::~TFormjldw()
{
    // Each close reports the units catalogue as changed, whether or not anything was saved.
    ADOjldw.close();
    m_changes.changed(CatalogueChanges::Catalogue::Units);
}

QString TFormjldw::deleteQuestion()
{
    return QStringLiteral("你真的要删除这个单位吗");
}

QString TFormjldw::inUseMessage()
{
    return QStringLiteral("该单位已经被使用，不能删除。");
}

void TFormjldw::RemoveUnit()
{
    // Nothing is asked when there are no rows, or when the current unit already carries a non-zero
    // deletion mark.
    if (!ADOjldw.active() || ADOjldw.isEmpty() ||
        ADOjldw.fieldByName(QStringLiteral("is_delete"))->asInteger() != 0)
        return;
    const Field *key = ADOjldw.fieldByName(QStringLiteral("bh"));
    const QString name = ADOjldw.fieldByName(QStringLiteral("dwmc"))->asString();
    // A unit with no key has never been stored, so nothing can name it yet; otherwise both its
    // number and its name are searched for.
    const auto inUse = [&] {
        return !key->isNull() && catalogueuse::unitInUse(m_db, key->asInteger(), name);
    };
    if (!mayRemove(*this, inUse, inUseMessage(), deleteQuestion()))
        return;
    // Edit, mark and post form one guarded step, so a failure at any point is shown to the
    // operator.
    guarded([this] {
        ADOjldw.edit();
        ADOjldw.fieldByName(QStringLiteral("is_delete"))->setInteger(1);
        try {
            ADOjldw.post();
        } catch (const DataSetError &) {
            // Rethrown after the cancel so that guarded still reports the refusal.
            ADOjldw.cancel(); // a refused delete leaves the unit as it is stored
            throw;
        }
        // Reached only after a successful post; the list is read again from the database.
        catalogues::reopen(ADOjldw);
    });
}

void TFormjldw::SaveUnits()
{
    postAndClose(*this, ADOjldw);
}

TFormSffs::TFormSffs(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("收费方式管理"), parent), m_db(data.RADO())
{
    catalogues::prepare(ADOjldw, catalogues::paymentMethods(), m_db);
    // The query carries the same in-use text as the removal check below.
    ADOjldw.setInUseMessage(inUseMessage());
    // Methods added here may be deleted again; the system's own are marked otherwise.
    ADOjldw.events().newRecord.add(
        [](DataSet &rows) { rows.fieldByName(QStringLiteral("is_delete"))->setInteger(1); });
    addPage(QString(), ADOjldw, catalogues::paymentMethods(), dgEnterToTab | dgAutoWidth);
    // Each removal is checked again at save time: the key is looked for in
    // paymentMethodReferences, given the table sffs with key column bh and name column sffs_mc.
    setRemovalCheck(ADOjldw, [this](const QVariant &key) {
        catalogueuse::refuseWhileNamed(m_db, {"sffs", "bh", "sffs_mc"},
                                       catalogueuse::paymentMethodReferences(), key,
                                       inUseMessage());
    });
    setHint(DefaultsHint);
    addButton(QStringLiteral("增加"), [this] { appendRow(); });
    addButton(QStringLiteral("删除"), [this] { DeleteMethod(); });
    // Puts the current method into edit mode; a failure is shown rather than thrown.
    addButton(QStringLiteral("修改"), [this] { guarded([this] { ADOjldw.edit(); }); });
    addButton(QStringLiteral("保存"), [this] { SaveMethods(); });
    addButton(QStringLiteral("关闭"), [this] { close(); });
    catalogues::openLabelled(ADOjldw, catalogues::paymentMethods());
    resize(360, 420);
}

QString TFormSffs::builtInMessage()
{
    return QStringLiteral("系统缺省收费方式，不能删除！");
}

QString TFormSffs::deleteQuestion()
{
    return QStringLiteral("你真的要删除这个收费方式吗？");
}

QString TFormSffs::inUseMessage()
{
    return QStringLiteral("该收费方式已经被使用，不能删除。");
}

void TFormSffs::DeleteMethod()
{
    if (!ADOjldw.active() || ADOjldw.isEmpty())
        return;
    // A zero or false flag marks one of the system's own methods, which is refused before any
    // lookup.
    if (!ADOjldw.fieldByName(QStringLiteral("is_delete"))->asBoolean()) {
        Messages::error(this, builtInMessage());
        return;
    }
    const Field *key = ADOjldw.fieldByName(QStringLiteral("bh"));
    const auto inUse = [&] {
        return !key->isNull() &&
               catalogueuse::isNamed(m_db, catalogueuse::paymentMethodReferences(),
                                     key->asInteger());
    };
    // deleteRecord runs only when nothing names the method and the operator has answered yes.
    if (mayRemove(*this, inUse, inUseMessage(), deleteQuestion()))
        guarded([this] { ADOjldw.deleteRecord(); });
}

void TFormSffs::SaveMethods()
{
    postAndClose(*this, ADOjldw);
}
