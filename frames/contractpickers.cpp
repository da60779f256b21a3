/*
 * Builds the two contract pickers on PickerDialog. The single picker's query is the fixed select,
 * an optional kind or class condition and four like-searches: restrict() stores the restriction
 * and sets the SQL, and openWith() binds the four patterns and the restriction's parameter on
 * every reopen, so each search keeps the restriction. takeCurrentRow() copies the current row into
 * the public result fields. The multi picker keeps the chosen contract keys itself and shows them
 * through a calculated check column. That choice is emptied on every open, and "选中" writes the
 * chosen numbers, in the order chosen, into the caller's list.
 */
#include "contractpickers.h"

#include "field.h"
#include "grid.h"
#include "rentvalues.h"
#include "searchpattern.h"
#include "tdata.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

// Joins each contract (htkzb) to its terms (htzl) and its customer (khda), and turns sbht and htlx
// into the captions shown. A row whose is_delete is null does not pass `<>1`, since SQL
// comparisons with null are not true.
const QString singleSelect = QStringLiteral(
    "select sbht,htkzb.ht_bh,jsfs,htkzb.htbh,gcdz as sldd,htzl.jssj,htzl.czsj,khda.khqc,"
    "htkzb.gcmc,htkzb.gcdz,sl_clxt,"
    " (case when htkzb.sbht=1 then '钢模' else '设备' end) as type,(case when htkzb.htlx=1 "
    "then '租出' else '转租' end) as htlx,htkzb.lxr,khda.khdm,khda.kh_bh "
    " from htzl,khda,htkzb where htkzb.ht_bh=htzl.ht_bh and htkzb.khdabh=khda.kh_bh and "
    "htkzb.is_delete<>1 ");

// The four searched columns with their parameters, in the order of the search edits.
const QStringList singleParams{"khmc", "_htbh", "_gcmc", "_lxr"};

// Each like carries SearchPattern's escape clause. The zjs test leaves out finally settled
// contracts, and `htlx desc` puts kind 1 (lease-outs) before kind 0.
QString singleSearch()
{
    const QString escape = SearchPattern::escapeClause();
    return QStringLiteral(" and khqc like :khmc%1 and htbh like :_htbh%1 and gcmc like "
                          ":_gcmc%1 and htkzb.lxr like :_lxr%1 and ((zjs<>1) or (zjs is null)) "
                          "order by htkzb.htlx desc,htkzb.htbh")
        .arg(escape);
}

} // namespace

QString leaseDateText(const Field *date)
{
    return date->isNull() ? QString() : rentvalues::dateText(date->asDate());
}

// Two null dates give " - ". Two set dates give e.g. "2012-03-01 - 2012-12-31", 23 characters,
// within LeaseSpanLength (30).
QString leaseSpanText(const Field *start, const Field *end)
{
    return leaseDateText(start) + QStringLiteral(" - ") + leaseDateText(end);
}

TFormHtDialog::TFormHtDialog(Tdata &data, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("合同"), QStringLiteral("确认"),
                   {{"htbh", "合同编号"},
                    {"khqc", "客户名称"},
                    {"gcmc", "工程名称"},
                    {"sldd", "送料地点"},
                    {"lxr", "收发负责人"},
                    {"type", "类别"},
                    {"htlx", "类型"},
                    {"czrq", "承租时间"}},
                   parent)
{
    btnFind = new QPushButton(QStringLiteral("查找"));
    auto *edits = new QHBoxLayout;
    // Enter in any of the four search edits clicks "查找", so a search needs no mouse.
    for (const auto &[edit, caption] :
         {std::pair{&EditKhmc, "客户名称"}, std::pair{&EditHtbh, "合同编号"},
          std::pair{&EditGcmc, "工程名称"}, std::pair{&EditLxr, "联系人"}}) {
        *edit = new QLineEdit;
        edits->addWidget(new QLabel(QString::fromUtf8(caption)));
        edits->addWidget(*edit, 1);
        connect(*edit, &QLineEdit::returnPressed, btnFind, &QPushButton::click);
    }
    // Not auto-default, so giving the button focus does not make it the button Enter presses.
    btnFind->setAutoDefault(false);
    edits->addWidget(btnFind);
    searchArea()->addLayout(edits);
    auto *hints = new QHBoxLayout;
    hints->addWidget(new QLabel(QStringLiteral("查找时，可以输入条件后直接回车！")));
    hints->addWidget(new QLabel(QStringLiteral("支持模糊匹配查找！")));
    hints->addStretch();
    searchArea()->addLayout(hints);
    btnRefresh = new QPushButton(QStringLiteral("刷新"));
    btnRefresh->setAutoDefault(false);
    buttonRow()->addWidget(btnRefresh);
    connect(btnFind, &QPushButton::clicked, this, &TFormHtDialog::FindClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TFormHtDialog::RefreshClick);

    // czrq is not in the select. It is computed for each record from czsj and jssj into a text
    // field of LeaseSpanLength characters.
    ADO_ht().addCalculatedField(QStringLiteral("czrq"), FieldType::Text, LeaseSpanLength);
    ADO_ht().events().calcFields.add([](DataSet &d) {
        d.fieldByName(QStringLiteral("czrq"))
            ->setString(leaseSpanText(d.fieldByName(QStringLiteral("czsj")),
                                      d.fieldByName(QStringLiteral("jssj"))));
    });
    followRows();
    // Opens the unrestricted list at once with every pattern "%". OpenForType or OpenForKind later
    // reopens it with their condition.
    restrict(Restriction::None, 0);
}

void TFormHtDialog::OpenForType(int htlx)
{
    restrict(Restriction::Kind, htlx);
}

void TFormHtDialog::OpenForKind(int sbht)
{
    restrict(Restriction::Class, sbht);
}

void TFormHtDialog::restrict(Restriction restriction, int value)
{
    m_restriction = restriction;
    m_restrictionValue = value;
    // Example: OpenForType(1) appends " and htlx=:_htlx", and openWith binds _htlx to 1.
    const QString condition = restriction == Restriction::Kind ? QStringLiteral(" and htlx=:_htlx")
                              : restriction == Restriction::Class
                                  ? QStringLiteral(" and sbht=:_sbht")
                                  : QString();
    ADO_ht().setSql(singleSelect + condition + singleSearch());
    guarded([this] { openWith({"%", "%", "%", "%"}); });
}

void TFormHtDialog::openWith(const QStringList &patterns)
{
    Query &q = ADO_ht();
    // The query is closed, rebound and opened again. `patterns` must hold four entries, in the
    // order of singleParams.
    q.close();
    for (int i = 0; i < singleParams.size(); ++i)
        q.setParam(singleParams.at(i), patterns.at(i));
    if (m_restriction == Restriction::Kind)
        q.setParam(QStringLiteral("_htlx"), m_restrictionValue);
    else if (m_restriction == Restriction::Class)
        q.setParam(QStringLiteral("_sbht"), m_restrictionValue);
    q.open();
}

void TFormHtDialog::FindClick()
{
    QStringList patterns;
    // The edits are read in singleParams' order (khmc, _htbh, _gcmc, _lxr), and each trimmed text
    // is made a contains-pattern.
    for (const QLineEdit *edit : {EditKhmc, EditHtbh, EditGcmc, EditLxr})
        patterns << SearchPattern::contains(edit->text().trimmed());
    guarded([&] { openWith(patterns); });
}

void TFormHtDialog::RefreshClick()
{
    // Does nothing before the list has opened.
    if (ADO_ht().active())
        Reload();
}

bool TFormHtDialog::takeCurrentRow()
{
    Query &q = ADO_ht();
    const int key = int(q.fieldByName(QStringLiteral("ht_bh"))->asInteger());
    // A key of 0 or less counts as no contract, and the result fields keep their values.
    if (key <= 0)
        return false;
    HtBh = key;
    Htbh = q.fieldByName(QStringLiteral("htbh"))->asString();
    Khqc = q.fieldByName(QStringLiteral("khqc"))->asString();
    KhBh = int(q.fieldByName(QStringLiteral("kh_bh"))->asInteger());
    Khdm = q.fieldByName(QStringLiteral("khdm"))->asString();
    Gcmc = q.fieldByName(QStringLiteral("gcmc"))->asString();
    Htlx = q.fieldByName(QStringLiteral("htlx"))->asString();
    Jsfs = int(q.fieldByName(QStringLiteral("jsfs"))->asInteger());
    SlClxt = int(q.fieldByName(QStringLiteral("sl_clxt"))->asInteger());
    return true;
}

// Nothing picked resets the id alone: callers read the rest only after a pick.
void TFormHtDialog::clearResult()
{
    HtBh = 0;
}

TFormMultiHtzl::TFormMultiHtzl(Tdata &data, QStringList &selectedContracts, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("合同资料"), QStringLiteral("选中"),
                   {{"chec", "序号"},
                    {"htbh", "合同编号"},
                    {"khqc", "单位名称"},
                    {"gcmc", "工程名称"},
                    {"sldd", "工程地址"},
                    {"sffzr", "工程联系人"},
                    {"czsj", "合同开始时间"},
                    {"jssj", "合同结束时间"},
                    {"htlx", "合同类型"}},
                   parent),
      m_selected(selectedContracts)
{
    btnFind = new QPushButton(QStringLiteral("查找"));
    EditKhqc = addSearchRow(QStringLiteral("客户名称"), btnFind);
    auto *numberRow = new QHBoxLayout;
    EditHtbh = new QLineEdit;
    numberRow->addWidget(new QLabel(QStringLiteral("合同编号")));
    numberRow->addWidget(EditHtbh, 1);
    numberRow->addWidget(new QLabel(QStringLiteral("支持模糊匹配查找！")));
    numberRow->addWidget(new QLabel(QStringLiteral("查找时，可以输入条件后直接回车！")));
    searchArea()->addLayout(numberRow);
    connect(EditHtbh, &QLineEdit::returnPressed, btnFind, &QPushButton::click);
    connect(btnFind, &QPushButton::clicked, this, &TFormMultiHtzl::FindClick);
    // Each tip is inserted before the row's last three items. Since the count grows with each
    // insert, every tip lands after the one before, and the tips keep their order.
    for (const char *tip :
         {"温馨提示：", "CTRL+A 全选", "SHIFT+上下键  局部选中", "CTRL+  单个选中"})
        buttonRow()->insertWidget(buttonRow()->count() - 3, new QLabel(QString::fromUtf8(tip)));
    // Cancel's own connections to the dialog are dropped, so only CancelClick handles it: the
    // caller's list is emptied, while the close box (reject, Closed) leaves the list as it was.
    disconnect(cancelButton(), nullptr, this, nullptr);
    connect(cancelButton(), &QPushButton::clicked, this, &TFormMultiHtzl::CancelClick);
    auto *all = new QShortcut(QKeySequence::SelectAll, this);
    connect(all, &QShortcut::activated, this, &TFormMultiHtzl::chooseAll);

    // The check box of "序号" shows whether the row is chosen.
    Query1().addCalculatedField(QStringLiteral("chec"), FieldType::Text, 4);
    Query1().events().calcFields.add([this](DataSet &d) {
        const qint64 key = d.fieldByName(QStringLiteral("ht_bh"))->asInteger();
        d.fieldByName(QStringLiteral("chec"))
            ->setString(m_chosen.contains(key) ? QStringLiteral("1") : QStringLiteral("0"));
    });
    grid()->Columns()[0]->SetControlType(ctCheckBox);
    // Every open, including each search, starts with nothing chosen and no anchor, so keys from an
    // earlier list are not carried over.
    Query1().events().afterOpen.add([this](DataSet &) {
        m_chosen.clear();
        m_anchor = -1;
    });
    // Shift with the arrow keys adds each record the cursor reaches.
    grid()->OnKeyDown = [this](TQLCustomDBGrid &, int &key, Qt::KeyboardModifiers modifiers) {
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && (modifiers & Qt::ShiftModifier)) {
            // The anchor does not move on Shift, so repeated presses extend from it. Example:
            // anchor 2, cursor 4, Shift+Down adds rows 2 to 5 and moves to 5. The key is consumed
            // even at the list's edge.
            const int row = Query1().recNo() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 0 && row < Query1().recordCount()) {
                chooseRow(row, Qt::ShiftModifier);
                Query1().setRecNo(row);
            }
            key = 0;
        }
    };
    // A null number pattern leaves the search clause out, so the first list holds every contract
    // that is neither settled nor deleted.
    openWith(QString(), QString());
}

void TFormMultiHtzl::openWith(const QString &htbhPattern, const QString &khqcPattern)
{
    // Only a null number pattern counts as no search. The customer pattern is bound only when
    // searching.
    const bool searching = !htbhPattern.isNull();
    const QString escape = SearchPattern::escapeClause();
    Query &q = Query1();
    q.close();
    // Deleted contracts are left out as in the single picker; a null flag is not deleted.
    q.setSql(QStringLiteral("select k.ht_bh,k.htbh,khqc,(case when k.htlx=1 then '出租' else "
                            "'转租' end) as htlx,k.gcdz as sldd,k.lxr as sffzr,czsj,jssj,"
                            "k.gcmc from htzl h,khda,htkzb k where h.ht_bh=k.ht_bh and "
                            "khda.kh_bh=k.khdabh and ((k.zjs<>1) or (k.zjs is null)) and "
                            "((k.is_delete<>1) or (k.is_delete is null))%1 "
                            "order by (case when k.htlx=1 then 0 else 1 end),k.htbh")
                 .arg(searching ? QStringLiteral(" and (k.htbh like :Fhtbh%1) and (khqc like "
                                                 ":Fkhqc%1)")
                                      .arg(escape)
                                : QString()));
    if (searching) {
        q.setParam(QStringLiteral("Fhtbh"), htbhPattern);
        q.setParam(QStringLiteral("Fkhqc"), khqcPattern);
    }
    guarded([&] { q.open(); });
}

void TFormMultiHtzl::FindClick()
{
    // The texts as typed, spaces included.
    openWith(SearchPattern::contains(EditHtbh->text()), SearchPattern::contains(EditKhqc->text()));
}

qint64 TFormMultiHtzl::keyAt(int row)
{
    // The key is read with the data set held on `row` through a RecordScope.
    DataSet::RecordScope scope(Query1(), row);
    return Query1().fieldByName(QStringLiteral("ht_bh"))->asInteger();
}

void TFormMultiHtzl::chooseRow(int row, Qt::KeyboardModifiers modifiers)
{
    // A row outside the list, such as a click below the last record, changes nothing.
    if (row < 0 || row >= Query1().recordCount())
        return;
    const qint64 key = keyAt(row);
    if (modifiers & Qt::ShiftModifier) {
        const int from = m_anchor < 0 ? row : m_anchor;
        const int step = row >= from ? 1 : -1;
        // Walks from the anchor (or from `row` when there is none) to `row` in either direction,
        // adding missing keys in walk order. Example: anchor 5, Shift on row 2 adds 5, 4, 3 and 2.
        for (int r = from;; r += step) {
            if (!m_chosen.contains(keyAt(r)))
                m_chosen << keyAt(r);
            if (r == row)
                break;
        }
    } else if (modifiers & Qt::ControlModifier) {
        // Ctrl toggles the one key and moves the anchor to that row. A plain choice replaces the
        // whole choice.
        if (!m_chosen.removeOne(key))
            m_chosen << key;
        m_anchor = row;
    } else {
        m_chosen = {key};
        m_anchor = row;
    }
    // The viewport is repainted so the check column shows the new choice.
    grid()->viewport()->update();
}

void TFormMultiHtzl::chooseAll()
{
    // The choice is replaced by every row's key in list order. The anchor is kept.
    m_chosen.clear();
    for (int row = 0; row < Query1().recordCount(); ++row)
        m_chosen << keyAt(row);
    grid()->viewport()->update();
}

QStringList TFormMultiHtzl::chosenNumbers()
{
    QStringList numbers;
    // Scans the list for each chosen key, so the numbers follow the choice order. A key no longer
    // in the list adds nothing.
    for (qint64 key : std::as_const(m_chosen))
        for (int row = 0; row < Query1().recordCount(); ++row)
            if (keyAt(row) == key) {
                DataSet::RecordScope scope(Query1(), row);
                numbers << Query1().fieldByName(QStringLiteral("htbh"))->asString();
            }
    return numbers;
}

// "选中" answers 6 even with nothing chosen: the list is then empty.
bool TFormMultiHtzl::takeCurrentRow()
{
    m_selected = chosenNumbers();
    return true;
}

void TFormMultiHtzl::CancelClick()
{
    m_selected.clear();
    done(NotPicked);
}

void TFormMultiHtzl::reject()
{
    done(Closed);
}

bool TFormMultiHtzl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        // A click on a row's box adds or removes that row alone, as a Ctrl click does.
        const bool onBox = grid()->columnAt(at.x()) == 0;
        // The event is handled and then still passed to PickerDialog, so the grid also gets the
        // press.
        chooseRow(grid()->rowAt(at.y()), onBox ? Qt::ControlModifier : mouse->modifiers());
    }
    return PickerDialog::eventFilter(watched, event);
}
