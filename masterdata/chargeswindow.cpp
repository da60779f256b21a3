/*
 * Edits three catalogues on three pages: charge categories, the charge types under them, and the
 * prices of a type for a material. Each editable list is prepared from its catalogue description.
 * Read-only lookup queries supply the names that the lists show beside their keys (category,
 * material, type, unit). Hooks on the lists check the fill rule before a post, ask before a
 * delete, and refuse or take rows through namedcatalogues. A page change posts the page being left
 * and rereads the lookups of the page entered. A close posts every edited list and keeps the
 * window open if any post fails.
 */
#include "chargeswindow.h"

#include "cataloguetables.h"
#include "catalogueuse.h"
#include "dataseterror.h"
#include "tdata.h"

#include <QCloseEvent>
#include <algorithm>

namespace
{

// A list that is only browsing is left alone. A failing post throws to the caller, so enterPage
// and closeEvent can stop.
void postIfEditing(DataSet &rows)
{
    if (rows.editing())
        rows.post();
}

} // namespace

TFormXlbzflgl::TFormXlbzflgl(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("丢损收费管理"), parent), ADO_lookup_lb(&data.RADO()),
      ADO_clmc(&data.RADO()), ADO_LB_LX(&data.RADO()), ADO_dw(&data.RADO())
{
    RemoteConnection &db = data.RADO();
    catalogues::prepare(ADOlb, catalogues::chargeCategories(), db);
    catalogues::prepare(ADOlx, catalogues::chargeTypes(), db);
    catalogues::prepare(ADO_xlbz, catalogues::chargePrices(), db);
    // These lookup queries are never edited here. enterPage rereads them, so names added on
    // another page appear in the lookups.
    ADO_lookup_lb.setSql(QStringLiteral("select * from zflb order by zflb_bh"));
    ADO_clmc.setSql(QStringLiteral("select * from clmc order by cl_bh"));
    // Joins each type to its category, so one lookup by type key gives both the type name (F_xlmc)
    // and the category name (F_lbmc).
    ADO_LB_LX.setSql(QStringLiteral(
        "select bh,zflx,zflb from zflx,zflb where zflb.zflb_bh=zflx.zflb_bh order by bh"));
    // Only units whose IS_DELETE is 0 are offered to the price rows.
    ADO_dw.setSql(QStringLiteral("SELECT * FROM DW WHERE IS_DELETE=0 ORDER BY BH"));

    const QString key = QStringLiteral("bh");
    // A type's F_lbmc shows the zflb of the category row whose zflb_bh equals the type's own
    // zflb_bh.
    ADOlx.addLookupField(QStringLiteral("F_lbmc"), FieldType::Text, QStringLiteral("zflb_bh"),
                         &ADO_lookup_lb, QStringLiteral("zflb_bh"), QStringLiteral("zflb"));
    ADO_xlbz.addLookupField(QStringLiteral("F_clmc"), FieldType::Text, QStringLiteral("cl_bh"),
                            &ADO_clmc, QStringLiteral("cl_bh"), QStringLiteral("clmc"));
    // F_xlmc and the F_lbmc below both key on the price's lx_bh through ADO_LB_LX. They read the
    // type name and the category name from the same joined row.
    ADO_xlbz.addLookupField(QStringLiteral("F_xlmc"), FieldType::Text, QStringLiteral("lx_bh"),
                            &ADO_LB_LX, key, QStringLiteral("zflx"));
    ADO_xlbz.addLookupField(QStringLiteral("F_dw"), FieldType::Text, QStringLiteral("dw_bh"),
                            &ADO_dw, key, QStringLiteral("dwmc"));
    ADO_xlbz.addLookupField(QStringLiteral("F_lbmc"), FieldType::Text, QStringLiteral("lx_bh"),
                            &ADO_LB_LX, key, QStringLiteral("zflb"));

    // The bills compare the fill rule character for character: only the listed texts.
    ADOlx.events().beforePost.add([](DataSet &rows) {
        Field *rule = rows.fieldByName(QStringLiteral("sfzdjs"));
        const QString text = rule->asString().trimmed();
        const auto &rules = catalogues::chargeFillRules();
        // A null or blank rule passes unchanged, so a type may have no fill rule.
        if (rule->isNull() || text.isEmpty())
            return;
        // The check uses the trimmed text, so surrounding spaces do not cause a refusal. The
        // refusal message lists every allowed rule.
        if (std::find(rules.begin(), rules.end(), text) == rules.end())
            throw DataSetError(
                QStringLiteral("是否自动填写杂费只能是“%1”")
                    .arg(QStringList(rules.begin(), rules.end()).join(QStringLiteral("”、“"))));
        // The trimmed text is written back, so the stored value is exactly one of the listed
        // rules.
        rule->setString(text);
    });
    // Each of the three lists asks the same question. A "no" throws a DataSetError with no
    // message, which stops the delete.
    for (EditableQuery *rows : {&ADOlb, &ADOlx, &ADO_xlbz})
        rows->events().beforeDelete.add([this](DataSet &) {
            if (!Messages::askYesNo(this, deleteQuestion()))
                throw DataSetError();
        });

    const TQLDBGridOptionsEx options = dgEnterToTab | dgAllowDelete | dgAllowInsert | dgAutoWidth;
    addPage(QStringLiteral("丢损收费类别"), ADOlb, catalogues::chargeCategories(), options);
    // The types grid is kept so that its fill-rule column can get the pick list below.
    TQLDBGrid *types =
        addPage(QStringLiteral("丢损收费类型"), ADOlx, catalogues::chargeTypes(), options);
    addPage(QStringLiteral("材料丢损收费标准"), ADO_xlbz, catalogues::chargePrices(), options);
    // Rows other records still name stay, so that no type, price or bill loses what it names:
    // a delete takes its row before it looks for them, and a record being saved with the row
    // took it first. A row's own save takes what it names (a type its category, a price its
    // type, material and unit).
    using namedcatalogues::Catalogue;
    const struct {
        EditableQuery *rows;
        Catalogue catalogue;
        const char16_t *inUse;
    } pages[] = {
        {&ADOlb, Catalogue::ChargeCategory, u"该收费类别已经被使用，不能删除。"},
        {&ADOlx, Catalogue::ChargeType, u"该丢损收费类型已经被使用，不能删除。"},
        {&ADO_xlbz, Catalogue::PriceStandard, u"该丢损收费标准已经被合同使用，不能删除。"},
    };
    // Each lambda copies its page entry and holds the connection by pointer. The local pages array
    // can then go away while the hooks stay valid.
    for (const auto &p : pages) {
        setRemovalCheck(*p.rows, [db = &db, p](const QVariant &key) {
            catalogueuse::refuseWhileNamed(*db, p.catalogue, key, QString::fromUtf16(p.inUse));
        });
        setTake(*p.rows, [db = &db, p](const QVariantMap &values) {
            namedcatalogues::takeNamedBy(*db, p.catalogue, values, shownIn(*p.rows));
        });
    }
    // The pick list offers the same texts that the beforePost check accepts.
    const QStringList rules(catalogues::chargeFillRules().begin(),
                            catalogues::chargeFillRules().end());
    // The column is found by its field name, not by its position.
    for (int i = 0; i < types->Columns().Count(); ++i)
        if (types->Columns()[i]->FieldName() == QLatin1String("sfzdjs"))
            types->Columns()[i]->SetPickList(rules);
    // Each combo takes its key field first, then the fields it shows.
    addLookupCombo(TypesPage, QStringLiteral("F_lbmc"), QStringLiteral("zflb_bh;zflb"));
    addLookupCombo(PricesPage, QStringLiteral("F_clmc"), QStringLiteral("cl_bh;clmc"));
    addLookupCombo(PricesPage, QStringLiteral("F_xlmc"), QStringLiteral("bh;zflx;zflb"));
    addLookupCombo(PricesPage, QStringLiteral("F_dw"), QStringLiteral("bh;dwmc"));
    addNavigator();
    setHint(QStringLiteral("提示：1、ctrl+D删除一行数据   2、将光标移到grid最后一行，输入回车，"
                           "添加新的记录"));
    addButton(QStringLiteral("关闭"), [this] { close(); });
    // Ctrl+D deletes only from an open, non-empty list. The beforeDelete hooks still ask first,
    // and guarded reports what the database refuses.
    onDeleteKey = [this](int page) {
        DataSet &ds = rows(page);
        if (ds.active() && !ds.isEmpty())
            guarded([&] { ds.deleteRecord(); });
    };
    beforePageChange = [this](int from, int to) { enterPage(from, to); };

    // Each list is opened with its columns' captions, so refusals name fields as the grids do.
    catalogues::openLabelled(ADOlb, catalogues::chargeCategories());
    catalogues::openLabelled(ADO_xlbz, catalogues::chargePrices());
    catalogues::openLabelled(ADOlx, catalogues::chargeTypes());
    resize(760, 520);
}

QString TFormXlbzflgl::deleteQuestion()
{
    return QStringLiteral("你真的要删除这条数据吗？");
}

// Posts the list of the page being left, then rereads the lookups the target page shows. For
// example, leaving Prices for Types posts ADO_xlbz and rereads the category lookup. Entering the
// categories page posts and rereads nothing.
void TFormXlbzflgl::enterPage(int from, int to)
{
    auto reread = [](Query &list) {
        list.close();
        list.open();
    };
    try {
        if (to == TypesPage) {
            postIfEditing(from == CategoriesPage ? static_cast<DataSet &>(ADOlb) : ADO_xlbz);
            reread(ADO_lookup_lb);
        } else if (to == PricesPage) {
            postIfEditing(from == CategoriesPage ? static_cast<DataSet &>(ADOlb) : ADOlx);
            reread(ADO_clmc);
            reread(ADO_LB_LX);
            reread(ADO_dw);
        }
    } catch (const RemoteError &e) {
        throw DataSetError(e.message());
    }
}

void TFormXlbzflgl::closeEvent(QCloseEvent *event)
{
    // guarded yields false when any post threw. Lists after the failing one are not posted.
    const bool posted = guarded([this] {
        for (EditableQuery *rows : {&ADOlb, &ADOlx, &ADO_xlbz})
            postIfEditing(*rows);
    });
    if (!posted) {
        // The window stays open, so the edit that was refused can be corrected.
        event->ignore();
        return;
    }
    CatalogueFrame::closeEvent(event);
}
