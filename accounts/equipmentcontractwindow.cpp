/*
 * Builds the equipment lease contract window on a ContractWindow, over an EquipmentContract that
 * the window owns. It adds project, device and other pages, with the party pages between device
 * and other. Three sets of field links feed these pages: the contract's own links, plus separate
 * links over its rent row and its device-terms row. setPlace tells the base which page, and
 * sometimes which editor, to show when a save is refused at each place. A device picker fills in
 * the device. Enter moves the focus in line edits and combos.
 */
#include "equipmentcontractwindow.h"

#include "contractpages.h"
#include "contractpickers.h"
#include "customerpicker.h"
#include "devicepicker.h"
#include "fieldlinks.h"
#include "messages.h"
#include "printedtemplates.h"
#include "requiredcaption.h"
#include "tdata.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using contractpages::Line;

namespace
{

// Passed to every linesPage call as the captions to mark.
const QStringList redCaptions{"签订日期",     "承租日期", "工程名称", "工地地址",   "联系人",
                              "身份证",       "联系手机", "联系电话", "设备管理号", "设备名称",
                              "型号规格",     "日租金",   "计费单位", "进退场费",   "赔偿价格",
                              "设备押金",     "付款方式", "人员工资", "人数",       "结算方式",
                              "最短租赁天数", "滞纳金",   "结算周期"};

// The shared day-count choices, plus one more that only this window offers.
const QStringList dayCountItems = contractpages::dayCountItems + QStringList{"算头又算尾又另加1天"};

bool isDateField(const QString &field)
{
    // These three fields get date editors on the project page.
    return field == QLatin1String("qdsj") || field == QLatin1String("czsj") ||
           field == QLatin1String("jssj");
}

// Moves the focus on Enter, as on the other contract windows; memos keep their Enter.
class EnterMovesFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter or Return in a line edit or combo becomes a Tab sent to the same widget, and the
        // original key is swallowed. Every other key and widget is passed on unchanged.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *edit = qobject_cast<QWidget *>(watched);
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edit &&
                (qobject_cast<QLineEdit *>(edit) || qobject_cast<QComboBox *>(edit))) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(edit, &tab);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Makes its own contract and passes it to the constructor that takes ownership of it.
TFormdeviceht::TFormdeviceht(Tdata &data, QWidget *parent)
    : TFormdeviceht(data, std::make_unique<EquipmentContract>(data), parent)
{
}

// The contract is made before the window, which keeps a reference to it.
TFormdeviceht::TFormdeviceht(Tdata &data, std::unique_ptr<EquipmentContract> contract,
                             QWidget *parent)
    : ContractWindow(data, *contract,
                     {QStringLiteral("大型设备租赁合同--试用阶段-"),
                      {960, 600},
                      QStringLiteral("承租单位"),
                      false,
                      {{QStringLiteral("预览设备"), QStringLiteral("设计设备"),
                        printedtemplates::EquipmentContract},
                       {QStringLiteral("预览机具"), QStringLiteral("设计机具"),
                        printedtemplates::MachineryContract}},
                      AfterSave::Locked,
                      DocumentWindow::CloseQuestion::ButtonOnly},
                     parent),
      m_contract(std::move(contract))
{
    // The base makes the preview and design buttons in the order of the template list above:
    // device first, machinery second.
    btnPreviewDevice = previewButtons.at(0);
    btnPreviewMachinery = previewButtons.at(1);
    btnDesignDevice = designButtons.at(0);
    btnDesignMachinery = designButtons.at(1);
    try {
        // Payment methods are read before the device page builds its 付款方式 choice. A failure only
        // shows a warning, and the window still opens.
        m_contract->paymentMethods().open();
    } catch (const RemoteError &e) {
        Messages::warning(this, e.message());
    }
    // Editing any linked rent field starts an edit of the rent row. The device-terms links below
    // do the same for their own row.
    m_rentLinks = new FieldLinks(
        m_contract->rents(), {QStringLiteral("zfbz")}, [this] { m_contract->editRent(); }, this);
    m_deviceLinks = new FieldLinks(
        m_contract->deviceTerms(), {QStringLiteral("dev_ice")},
        [this] { m_contract->editDeviceTerms(); }, this);

    pages->addTab(buildProjectPage(), QStringLiteral("工程资料"));
    pages->addTab(buildDevicePage(), QStringLiteral("设备信息"));
    contractpages::addPartyPages(*pages, links(), m_parties);
    pages->addTab(buildOtherPage(), QStringLiteral("其它"));
    // The loop treats tab indexes Project through Other as the pages, so the tabs must be added in
    // that order.
    for (int p = Project; p <= Other; ++p)
        addEditablePart(pages->widget(p));
    // For each place of a refusal, this names the page to show and, where given, the editor to
    // focus.
    setPlace(EquipmentContract::Place::ProjectName, Project,
             links().editOf(QStringLiteral("gcmc")));
    setPlace(EquipmentContract::Place::ProjectAddress, Project,
             links().editOf(QStringLiteral("gcdz")));
    setPlace(EquipmentContract::Place::Lessee, Lessee);
    setPlace(EquipmentContract::Place::Guarantor, Guarantor);
    setPlace(EquipmentContract::Place::Cycle, Other, links().editOf(QStringLiteral("jszq")));
    // The device checks are the only others a save makes.
    setPlace(EquipmentContract::Place::ReturnRule, Device);
    setPlace(EquipmentContract::Place::None, Device);

    contractpages::addAttention(
        *commandColumn(),
        QStringLiteral("注意：\n     你如果设置权限为只有系统管理员可以修改，那么其它用户在查看"
                       "合同时，不能修改合同，如果你想让每个具有查看功能的人，都可以修改合同，"
                       "请设置合同修改权限"));

    // The filter goes only on the line edits and combos that exist at this point. Editors made
    // later do not get it.
    auto *enter = new EnterMovesFocus(this);
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            w->installEventFilter(enter);

    // start runs last, after every page and every link exists.
    start();
}

TFormdeviceht::~TFormdeviceht() = default;

QWidget *TFormdeviceht::buildProjectPage()
{
    // Dates, the two-way 合同类型 choice, or plain text, all through the contract's own links.
    auto make = [this](const QString &field) -> QWidget * {
        if (isDateField(field))
            return links().date(field);
        if (field == QLatin1String("htlx"))
            return links().choice(field, {QStringLiteral("转租"), QStringLiteral("租出")});
        return links().text(field);
    };
    return contractpages::linesPage(
        {{"签订日期", "qdsj"},
         {"承租日期", "czsj"},
         {"至", "jssj"},
         {"工程名称", "gcmc"},
         {"工地地址", "gcdz"},
         {"邮编", "yb"},
         {"联系人", "lxr", "（工地的联系人）"},
         {"身份证", "sfzhm"},
         {"联系手机", "lxsj"},
         {"联系电话", "lxdh"},
         {"传真", "fax"},
         {"合同类型", "htlx", "转租-针对租赁公司与租赁公司之间\n租出-针对租赁公司与工地之间"}},
        redCaptions, make);
}

QWidget *TFormdeviceht::buildDevicePage()
{
    auto make = [this](const QString &field) -> QWidget * {
        // The device number is only displayed. The button beside it opens the device picker.
        if (field == QLatin1String("device_no")) {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_deviceLinks->display(field), 1);
            auto *pick = new QPushButton(QStringLiteral("选择设备"));
            pick->setObjectName(QStringLiteral("btn1"));
            connect(pick, &QPushButton::clicked, this, &TFormdeviceht::PickDevice);
            layout->addWidget(pick);
            return row;
        }
        // F_cl fields come from the rent row and are only displayed.
        if (field.startsWith(QLatin1String("F_cl")))
            return m_rentLinks->display(field);
        // The device's rent, value, fees, deposit and wage are amounts of money.
        if (field == QLatin1String("zjjg") || field == QLatin1String("jz"))
            return m_rentLinks->money(field);
        // js_dw is stored as 1, 2 or 3 for 按天计, 按月计 and 按年计.
        if (field == QLatin1String("js_dw"))
            return m_rentLinks->choice(
                field,
                {QStringLiteral("按天计"), QStringLiteral("按月计"), QStringLiteral("按年计")},
                {1, 2, 3});
        if (field == QLatin1String("fkfs")) {
            const PickList methods = m_contract->paymentMethodList();
            QComboBox *box = m_deviceLinks->choice(field, methods.names, methods.keys);
            // A method a save found deleted is no longer offered.
            m_contract->picksRead = [this, box] {
                const PickList read = m_contract->paymentMethodList();
                m_deviceLinks->setChoices(box, read.names, read.keys);
            };
            return box;
        }
        // tczf, yj and gz get money editors. Every other device-terms field gets plain text.
        static const QStringList amounts{QStringLiteral("tczf"), QStringLiteral("yj"),
                                         QStringLiteral("gz")};
        return amounts.contains(field) ? m_deviceLinks->money(field) : m_deviceLinks->text(field);
    };
    return contractpages::linesPage({{"设备管理号", "device_no"},
                                     {"设备名称", "F_clmc"},
                                     {"型号规格", "F_clgg"},
                                     {"日租金", "zjjg", "元"},
                                     {"计费单位", "js_dw"},
                                     {"赔偿价格", "jz", "元"},
                                     {"进退场费", "tczf", "元"},
                                     {"设备押金", "yj", "元"},
                                     {"付款方式", "fkfs"},
                                     {"人员工资", "gz", "元/天"},
                                     {"人数", "rs"},
                                     {"技术状况", "device_tech"},
                                     {"供货地点", "ghdz"},
                                     {"还货地点", "hhdz"},
                                     {"运输方式", "ysfs"},
                                     {"用途", "yt"}},
                                    redCaptions, make);
}

QWidget *TFormdeviceht::buildOtherPage()
{
    auto make = [this](const QString &field) -> QWidget * {
        // zdtdfs and jsfs are choices. For the rest, the text editor's second argument is true
        // only for fwmm.
        if (field == QLatin1String("zdtdfs"))
            return links().choice(field, contractpages::deliveryItems);
        if (field == QLatin1String("jsfs"))
            return links().choice(field, dayCountItems);
        QLineEdit *edit = links().text(field, field == QLatin1String("fwmm"));
        // The shortest lease is shown, never set here.
        if (field == QLatin1String("zlztts"))
            edit->setReadOnly(true);
        return edit;
    };
    return contractpages::linesPage(
        {{"帐单投递方式", "zdtdfs"},
         {"结算方式", "jsfs"},
         {"最短租赁天数", "zlztts", "（0表示没有限制，如果最短为7天，就输7）"},
         {"业务员", "ywfzr"},
         {"业务提成费", "ywtcf", "（租费提成百分比）"},
         {"滞纳金", "znjbfb"},
         {"从次月第", "znjqsrq", "日算起"},
         {"结算周期", "jszq", "月，（该参数跟滞纳金相关）"},
         {"服务密码", "fwmm", "（互联网上自助服务密码）"},
         {"Email地址", "email"},
         {"合同签订地点", "qddd"}},
        redCaptions, make);
}

void TFormdeviceht::showState()
{
    // Refreshes the rent and device-terms editors from their rows.
    for (FieldLinks *links : {m_rentLinks, m_deviceLinks})
        links->refresh();
}

void TFormdeviceht::PickDevice()
{
    // The picker is made and filled on first use only, then kept for later picks.
    if (!m_devicePicker) {
        m_devicePicker = new TFormselect_device(m_data, this);
        m_devicePicker->LoadDevices();
    }
    if (showModal(*m_devicePicker) != PickerDialog::Picked)
        return;
    // Any standard exception from pickDevice is shown as a warning. The editors are refreshed
    // either way.
    try {
        m_contract->pickDevice(m_devicePicker->ClBh, m_devicePicker->DeviceBh);
    } catch (const std::exception &e) {
        Messages::warning(this, QString::fromStdString(e.what()));
    }
    showState();
}

void TFormdeviceht::PickLessee()
{
    m_parties.lessee();
}

void TFormdeviceht::PickGuarantor()
{
    m_parties.guarantor();
}
