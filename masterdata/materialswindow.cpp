/*
 * Two-page catalogue window: material names on ADO_clmc and their specifications on ADO_clgg. Each
 * specification shows its name through a lookup into ADO_clmc_list. ADO_dw supplies the unit pick
 * lists of the names page. Data set events ask before any deletion, refuse rows with missing
 * values, and reopen the name list after a name is posted. Unit changes made elsewhere arrive
 * through a subscription. On destruction the window stops listening and announces that
 * specifications changed.
 */
#include "materialswindow.h"

#include "cataloguechanges.h"
#include "cataloguetables.h"
#include "catalogueuse.h"
#include "dataseterror.h"
#include "tdata.h"

#include <QTimer>

TFormWzflgl::TFormWzflgl(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("材料分类管理"), parent), ADO_clmc_list(&data.RADO()),
      ADO_dw(&data.RADO()), m_changes(data.catalogueChanges())
{
    RemoteConnection &db = data.RADO();
    catalogues::prepare(ADO_clmc, catalogues::materialNames(), db);
    catalogues::prepare(ADO_clgg, catalogues::materialSpecifications(), db);
    ADO_clmc.setInUseMessage(nameInUseMessage());
    ADO_clgg.setInUseMessage(specificationInUseMessage());
    // Only names with sbht = 1 are listed. Every posted name is given sbht = 1, so it appears in
    // the lookup once the list is reopened.
    ADO_clmc_list.setSql(QStringLiteral("select * from clmc where sbht=1 order by cl_bh"));
    // The units a material may name: a unit deleted (marked so) is no longer offered.
    ADO_dw.setSql(QStringLiteral("select dwmc from dw where is_delete=0 order by bh"));
    // The specification's cl_bh is matched against cl_bh in ADO_clmc_list, and that row's clmc is
    // shown as F_clmc.
    ADO_clgg.addLookupField(QStringLiteral("F_clmc"), FieldType::Text, QStringLiteral("cl_bh"),
                            &ADO_clmc_list, QStringLiteral("cl_bh"), QStringLiteral("clmc"));

    for (EditableQuery *rows : {&ADO_clmc, &ADO_clgg})
        rows->events().beforeDelete.add([this](DataSet &) {
            // Answering no throws DataSetError, which stops the deletion. A Ctrl+D deletion
            // therefore asks twice: first question, then this one.
            if (!Messages::askYesNo(this, deleteQuestion()))
                throw DataSetError();
        });
    ADO_clmc.events().beforePost.add([this](DataSet &rows) {
        rows.fieldByName(QStringLiteral("sbht"))->setInteger(1);
        refuseMissingValues(rows, catalogues::materialNames());
    });
    // Reopened after each posted name, so specifications can look up a new or renamed name.
    ADO_clmc.events().afterPost.add([this](DataSet &) { catalogues::reopen(ADO_clmc_list); });
    ADO_clgg.events().beforePost.add(
        [this](DataSet &rows) { refuseMissingValues(rows, catalogues::materialSpecifications()); });

    const TQLDBGridOptionsEx options = dgEnterToTab | dgAllowDelete | dgAllowInsert | dgAutoWidth;
    addPage(QStringLiteral("材料名称"), ADO_clmc, catalogues::materialNames(), options);
    addPage(QStringLiteral("材料规格"), ADO_clgg, catalogues::materialSpecifications(), options);
    // A name takes the units it names and a specification its name; a row other records name
    // is taken before they are looked for, so a record being saved with it is committed first.
    using namedcatalogues::Catalogue;
    // A row refused for naming a row deleted meanwhile: once the refused post is over, the
    // lists offered are read again without it.
    setTake(
        ADO_clmc,
        [&db](const QVariantMap &values) {
            namedcatalogues::takeNamedBy(db, Catalogue::Material, values);
        },
        [this] { QTimer::singleShot(0, this, [this] { readUnitPickLists(); }); });
    setTake(
        ADO_clgg,
        [this, &db](const QVariantMap &values) {
            namedcatalogues::takeNamedBy(db, Catalogue::Specification, values, shownIn(ADO_clgg));
        },
        [this] { QTimer::singleShot(0, this, [this] { catalogues::reopen(ADO_clmc_list); }); });
    // Deletion of a name or specification still named by other records is refused with the
    // matching in-use message.
    setRemovalCheck(ADO_clmc, [&db](const QVariant &key) {
        catalogueuse::refuseWhileNamed(db, Catalogue::Material, key, nameInUseMessage());
    });
    setRemovalCheck(ADO_clgg, [&db](const QVariant &key) {
        catalogueuse::refuseWhileNamed(db, Catalogue::Specification, key,
                                       specificationInUseMessage());
    });
    addLookupCombo(SpecificationsPage, QStringLiteral("F_clmc"), QStringLiteral("cl_bh;clmc"), 15,
                   300);
    addNavigator();
    setHint(QStringLiteral("提示：1、ctrl+D删除一行数据   2、将光标移到grid最后一行，输入回车，"
                           "添加新的记录"));
    addButton(QStringLiteral("关闭"), [this] { close(); });
    // Ctrl+D on either page goes through deleteWithCtrlD with that page's index.
    onDeleteKey = [this](int page) { deleteWithCtrlD(page); };
    beforePageChange = [this](int, int to) {
        if (to == NamesPage)
            readUnitPickLists();
    };

    // Data sets open only after the events and pages are set. readUnitPickLists needs the names
    // page grid that addPage made.
    catalogues::openLabelled(ADO_clmc, catalogues::materialNames());
    catalogues::openLabelled(ADO_clgg, catalogues::materialSpecifications());
    ADO_clmc_list.open();
    readUnitPickLists();
    // Unit changes made in other windows refresh the two unit pick lists here.
    m_unitsSubscription =
        m_changes.subscribe(CatalogueChanges::Catalogue::Units, 0, [this] { readUnitPickLists(); });
    resize(760, 520);
}

TFormWzflgl::~TFormWzflgl()
{
    // Unsubscribing first keeps the callback from reaching this window while it is destroyed. The
    // change notice then goes to the other subscribers.
    m_changes.unsubscribe(m_unitsSubscription);
    m_changes.changed(CatalogueChanges::Catalogue::Specifications);
}

QString TFormWzflgl::firstDeleteQuestion()
{
    return QStringLiteral("你真的要删除吗？这里是整个账目运行的依据。强烈建议不要删除或改动，"
                          "如果你要强行删除或改动，由此引发的数据丢失由你自己负全部责任。");
}

QString TFormWzflgl::deleteQuestion()
{
    return QStringLiteral("你真的要删除吗？这里是您整个账目运行的依据。强烈建议不要删除或改动，"
                          "如果你要强行删除或改动，由此引发的数据丢失由你自己负全部责任。");
}

QString TFormWzflgl::nameInUseMessage()
{
    return QStringLiteral("该材料已经被使用，不能删除。");
}

QString TFormWzflgl::specificationInUseMessage()
{
    return QStringLiteral("该规格已经被使用，不能删除。");
}

void TFormWzflgl::refuseMissingValues(DataSet &rows, const CatalogueTable &table)
{
    // An empty message means no required value is missing. Otherwise the warning is shown and the
    // post is refused with DataSetError.
    const QString missing = catalogues::missingValueMessage(rows, table);
    if (missing.isEmpty())
        return;
    Messages::warning(this, missing);
    throw DataSetError();
}

void TFormWzflgl::deleteWithCtrlD(int page)
{
    DataSet &ds = rows(page);
    // An inactive or empty page has no row to delete, so no question is asked.
    if (!ds.active() || ds.isEmpty())
        return;
    if (!Messages::askYesNo(this, firstDeleteQuestion()))
        return;
    guarded([&] { ds.deleteRecord(); });
}

void TFormWzflgl::readUnitPickLists()
{
    try {
        // Closing and reopening reads the units again. On a remote error the message is shown and
        // the pick lists keep their old values.
        ADO_dw.close();
        ADO_dw.open();
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
        return;
    }
    QStringList names;
    for (ADO_dw.first(); !ADO_dw.eof(); ADO_dw.next())
        names << ADO_dw.fieldByName(QStringLiteral("dwmc"))->asString();
    // The names are read into a list first, so the data set can be closed before the grid is
    // touched. Columns are found by field name, so fldw and jsdw get the same list wherever they
    // sit.
    ADO_dw.close();
    // No unit left offers none: the last one deleted is no longer picked.
    for (const char *field : {"fldw", "jsdw"})
        for (int i = 0; i < grid(NamesPage)->Columns().Count(); ++i)
            if (TQLColumn *c = grid(NamesPage)->Columns()[i];
                c->FieldName() == QLatin1String(field))
                c->SetPickList(names);
}
