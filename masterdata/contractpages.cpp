/*
 * Builds the pieces of the contract windows' pages. One piece is a grid of caption, edit and note
 * lines, with the required captions shown in red. Another is a party page whose displays are bound
 * through FieldLinks under a field prefix, with an ellipsis button that starts a pick. PartyPicks
 * keeps one customer picker, created on first use, and shows it through the window's showModal
 * function. It writes the chosen key to the contract's lessee or guarantor, then refreshes the
 * links so the displays follow.
 */
#include "contractpages.h"

#include "customerpicker.h"
#include "fieldlinks.h"
#include "leasecontract.h"
#include "requiredcaption.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace contractpages
{

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #404080"));
    return label;
}

// Each Line becomes one grid row: the caption in column 0, the edit from make(field) in column 1
// and the note in column 2. A caption is red only when its whole text appears in `required`. An
// empty note still adds an empty label.
QWidget *linesPage(const QList<Line> &lines, const QStringList &required,
                   const std::function<QWidget *(const QString &)> &make, const QString &footer)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    for (const Line &l : lines) {
        const QString text = QString::fromUtf8(l.caption);
        grid->addWidget(fieldCaption(text, required.contains(text)), row, 0);
        grid->addWidget(make(QString::fromLatin1(l.field)), row, 1);
        grid->addWidget(note(QString::fromUtf8(l.after)), row, 2);
        ++row;
    }
    // The footer spans all three columns below the lines.
    if (!footer.isEmpty())
        grid->addWidget(note(footer), row++, 0, 1, 3);
    // The edits take a third of the spare width and the notes two thirds. The last row's stretch
    // keeps the lines at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *partyPage(FieldLinks &links, const QString &title, const QString &prefix,
                   const std::function<void()> &pick)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Every field is the prefix plus a suffix. For example, "F_C_" gives "F_C_dwmc" for the name
    // and "F_C_frdb" for the legal representative.
    auto *name = links.display(prefix + QStringLiteral("dwmc"));
    auto *ellipsis = new QToolButton;
    ellipsis->setText(QStringLiteral("…"));
    ellipsis->setToolTip(QStringLiteral("请单击右边的省略号按扭选择承租单位，不必手工输入。"));
    // The page is the connection's context, so the connection ends when the page is destroyed.
    QObject::connect(ellipsis, &QToolButton::clicked, page, pick);
    grid->addWidget(fieldCaption(title), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(ellipsis, 0, 2);
    const QList<std::pair<const char *, const char *>> details{
        {"法人代表：", "frdb"}, {"电话：", "lxdh"},     {"传真：", "FAX"}, {"开户银行：", "khyh"},
        {"帐号：", "ZH"},       {"单位地址：", "dwdz"}, {"邮编：", "yb"},  {"信用等级：", "xydj"}};
    int row = 1;
    for (const auto &[label, suffix] : details) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(links.display(prefix + QLatin1String(suffix)), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

const QStringList deliveryItems{"普通邮件", "传真", "短信", "电子邮件", "不投递"};
const QStringList dayCountItems{"算头不算尾", "算尾不算头", "算头又算尾", "头尾都不算"};
PartyPicks::PartyPicks(Tdata &data, QWidget *owner, LeaseContract &contract, FieldLinks &links,
                       std::function<int(QDialog &)> &showModal)
    : m_data(data), m_owner(owner), m_contract(contract), m_links(links), m_showModal(showModal)
{
}

// The picker is made once, parented to the owner, and reused on each pick.
int PartyPicks::pick()
{
    if (!m_picker)
        m_picker = new TFormKhDialog(m_data, m_owner);
    const bool picked = m_showModal(*m_picker) == PickerDialog::Picked;
    // The pick returns the picked KhBh only when the dialog ends as Picked with a positive key. A
    // cancel or a key of 0 gives 0, which the setters receive.
    return picked && m_picker->KhBh > 0 ? m_picker->KhBh : 0;
}

void PartyPicks::lessee()
{
    // The refresh comes after the setter, so the page's displays show the customer just set.
    m_contract.setLessee(pick());
    m_links.refresh();
}

void PartyPicks::guarantor()
{
    m_contract.setGuarantor(pick());
    m_links.refresh();
}

void addPartyPages(QTabWidget &pages, FieldLinks &links, PartyPicks &parties)
{
    pages.addTab(partyPage(links, QStringLiteral("承租单位"), QStringLiteral("F_C_"),
                           [&parties] { parties.lessee(); }),
                 QStringLiteral("承租人资料"));
    pages.addTab(partyPage(links, QStringLiteral("担保单位"), QStringLiteral("F_D_"),
                           [&parties] { parties.guarantor(); }),
                 QStringLiteral("担保人资料"));
}

// The note is fixed at 130 pixels wide so it wraps inside the command column. The stretch pushes
// the column's widgets up.
void addAttention(QVBoxLayout &column, const QString &attention)
{
    column.addWidget(fieldCaption(QStringLiteral("红色字段表示必填")));
    QLabel *label = note(attention);
    label->setFixedWidth(130);
    column.addWidget(label);
    column.addStretch();
}

} // namespace contractpages
