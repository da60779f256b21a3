#include "warehousewindow.h"

#include "cataloguetables.h"
#include "catalogueuse.h"
#include "clock.h"
#include "dataseterror.h"
#include "dbedit.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

namespace
{

const QString InUse = QStringLiteral("正常");
const QString Discarded = QStringLiteral("废弃");

// The boxes of "基本信息", in the order they stand.
struct BoxField {
    const char16_t *caption;
    const char *field;
};
const BoxField Boxes[] = {
    {u"仓库名称", "ckmc"}, {u"仓库编号", "ckbh"}, {u"联系人", "cgy"},
    {u"联系电话", "ckdh"}, {u"仓库地址", "ckdz"},
};

} // namespace

TFormCkzlgl::TFormCkzlgl(Tdata &data, QWidget *parent)
    : CatalogueFrame(data, QStringLiteral("仓库资料管理"), parent), m_data(data),
      m_codes([&db = data.RADO()](const QString &code) {
          return !db.query(QStringLiteral("select 1 from ck where ckbh=:c"),
                           {{QStringLiteral("c"), code}})
                      .rows.isEmpty();
      })
{
    catalogues::prepare(ADOck, catalogues::warehouses(), data.RADO());
    ADOck.setCachedUpdates(true);
    ADOck.events().newRecord.add(
        [](DataSet &rows) { rows.fieldByName(QStringLiteral("status"))->setString(InUse); });
    ADOck.events().beforePost.add([this](DataSet &rows) {
        if (rows.state() != DataSetState::Insert)
            return;
        // The clerk's own code is kept when no other warehouse has it; an empty one is made.
        try {
            Field *code = rows.fieldByName(QStringLiteral("ckbh"));
            const QString typed = code->asString().trimmed();
            if (typed.isEmpty())
                code->setString(m_codes.next(Clock::now()));
            else if (m_codes.taken(typed))
                throw DataSetError(
                    QStringLiteral("对不起，仓库编号“%1”已经存在，请重新输入！").arg(typed));
        } catch (const RemoteError &e) {
            throw DataSetError(e.message());
        }
    });

    auto *box = new QGroupBox(QStringLiteral("基本信息"), this);
    auto *form = new QFormLayout(box);
    std::vector<std::pair<TDBEdit *, const BoxField *>> edits;
    for (const BoxField &b : Boxes) {
        auto *edit = new TDBEdit(box);
        form->addRow(QString::fromUtf16(b.caption), edit);
        edits.emplace_back(edit, &b);
    }
    form->addRow(new QLabel(QStringLiteral("本系统支持多仓库的管理"), box));
    topArea()->addWidget(box);

    addPage(QString(), ADOck, catalogues::warehouses(),
            dgAllowDelete | dgAllowInsert | dgAutoWidth);
    // A warehouse a bill, a write-off or an operator names stays; its row is taken first, so a
    // bill being saved with it is committed before it is looked for.
    setRemovalCheck(ADOck, [&db = data.RADO()](const QVariant &key) {
        catalogueuse::refuseWhileNamed(db, namedcatalogues::Catalogue::Warehouse, key,
                                       inUseMessage());
    });
    addButton(QStringLiteral("添加仓库"), [this] { appendRow(); });
    addButton(QStringLiteral("废弃仓库"), [this] { SetStatus(false); });
    addButton(QStringLiteral("启用仓库"), [this] { SetStatus(true); });
    addButton(QStringLiteral("保存"), [this] {
        if (SaveWarehouses())
            close();
    });
    addButton(QStringLiteral("取消"), [this] { close(); });

    catalogues::openLabelled(ADOck, catalogues::warehouses());
    for (auto &[edit, b] : edits) {
        // A refused entry names the field as its box does, where the clerk types it: the
        // grid's "编号" alone does not say which code.
        const QString field = QLatin1String(b->field);
        ADOck.fieldByName(field)->setDisplayLabel(QString::fromUtf16(b->caption));
        edit->SetField(&ADOck, field);
    }
    resize(760, 520);
}

TFormCkzlgl::~TFormCkzlgl()
{
    try {
        catalogues::reopen(m_data.ADO_CK());
    } catch (const std::exception &) {
        // The list is read again when a bill window next opens it.
    }
}

QString TFormCkzlgl::inUseMessage()
{
    return QStringLiteral("该仓库已经被使用，不能删除。");
}

QString TFormCkzlgl::closeQuestion()
{
    return QStringLiteral("数据已经发生改变，是否需要保存？");
}

void TFormCkzlgl::SetStatus(bool inUse)
{
    if (!ADOck.active() || ADOck.isEmpty())
        return;
    const QString question = inUse ? QStringLiteral("是否真的要启用该仓库？？")
                                   : QStringLiteral("是否真的要废弃该仓库？？");
    if (!Messages::askYesNo(this, question))
        return;
    guarded([&] {
        ADOck.edit();
        ADOck.fieldByName(QStringLiteral("status"))->setString(inUse ? InUse : Discarded);
        ADOck.post();
    });
}

bool TFormCkzlgl::SaveWarehouses()
{
    return saveList();
}

bool TFormCkzlgl::HasChanges() const
{
    return (ADOck.editing() && ADOck.modified()) || ADOck.updatesPending();
}

void TFormCkzlgl::closeEvent(QCloseEvent *event)
{
    if (HasChanges() && !unsavedInputLetGo() && Messages::askYesNo(this, closeQuestion())) {
        event->ignore();
        return;
    }
    CatalogueFrame::closeEvent(event);
}
