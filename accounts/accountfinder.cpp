/*
 * Builds the search dialog for one kind of internal-accounts document from its FinderMember, and
 * reads the chosen row's key and result fields back for the document window. The constructor picks
 * one of four layouts, and Open() runs the first list to match it. The text-and-dates layout binds
 * a pattern and two days to the member's list statement through runText(). When a figures table is
 * given, each open of the list is followed by a check of the listed keys. takeCurrentRow() and
 * clearResult() keep m_result in step with the base class's own selection.
 */
#include "accountfinder.h"

#include "billfigures.h"
#include "clock.h"
#include "datebox.h"
#include "field.h"
#include "messages.h"
#include "searchpattern.h"
#include "tdata.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

AccountFinder::AccountFinder(Tdata &data, const FinderMember &member, QWidget *parent,
                             const char *figures)
    : BillPickerBase(data, member.columns, true, parent), m_member(member)
{
    // The handler runs after every open of the list, so each search, reload or first list reports
    // its own unreadable documents.
    if (figures)
        ADO_mx().events().afterOpen.add(
            [this, &connection = data.RADO(), table = QLatin1String(figures)](DataSet &) {
                tellUnreadableFigures(connection, table);
            });
    setWindowTitle(QString::fromUtf8(member.caption));
    // "全部" reaches back to the first documents any company keeps.
    setAllStart(QDate(1985, 1, 1));
    setKeyField(QLatin1String(member.key));
    ListSql = member.list;
    NumberSql = member.number;
    AdvancedSql = member.advanced;
    if (member.okCaption)
        okButton()->setText(QString::fromUtf8(member.okCaption));
    const QString numberCaption = QString::fromUtf8(member.numberCaption);
    // The whole-list layout has no search boxes: only the grid follows the rows, and Open() runs
    // the list with no parameters.
    if (member.layout == FinderMember::Layout::WholeList) {
        followRows();
        return;
    }
    if (member.layout == FinderMember::Layout::TextAndDates) {
        layOutTextAndDates();
        return;
    }
    if (member.layout == FinderMember::Layout::Pages)
        layOutPages(numberCaption);
    else
        layOutGroupsOnTop(numberCaption);
    // Only the page and group layouts reach this line, because the other two return above. The
    // text-and-dates layout makes this connection itself, and only when numberOnEnter is set.
    if (!member.numberOnEnter)
        disconnect(EditNumber, &QLineEdit::returnPressed, this, &BillPickerBase::NumberFindClick);
}

void AccountFinder::layOutTextAndDates()
{
    const QDate today = Clock::today();
    EditText = new QLineEdit;
    // With firstDaysBack at 30, the start box shows the day 30 days before today and the end box
    // shows today.
    DateStart = datebox::create(today.addDays(-m_member.firstDaysBack));
    DateEnd = datebox::create(today);
    auto *find = new QPushButton(QStringLiteral("查找"));
    find->setAutoDefault(false);
    auto *textPage = new QWidget;
    auto *row = new QHBoxLayout(textPage);
    row->addWidget(new QLabel(QString::fromUtf8(m_member.numberCaption)));
    row->addWidget(EditText, 1);
    row->addWidget(new QLabel(QStringLiteral("日期")));
    row->addWidget(DateStart);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(DateEnd);
    row->addWidget(find);
    // Without a number statement there is no number tab, so the text row goes straight into the
    // search area with its margins removed.
    if (m_member.number.isEmpty()) {
        row->setContentsMargins(0, 0, 0, 0);
        searchArea()->addWidget(textPage);
    } else {
        auto *tabs = new QTabWidget;
        tabs->addTab(textPage, QStringLiteral("查询"));
        auto *numberPage = new QWidget;
        auto *number = new QHBoxLayout(numberPage);
        number->addWidget(new QLabel(QStringLiteral("凭证号")));
        number->addWidget(EditNumber, 1);
        number->addWidget(btnNumberFind);
        tabs->addTab(numberPage, QStringLiteral("快速单据定位"));
        searchArea()->addWidget(tabs);
        if (m_member.numberOnEnter)
            connect(EditNumber, &QLineEdit::returnPressed, this, &BillPickerBase::NumberFindClick);
    }
    connect(find, &QPushButton::clicked, this, &AccountFinder::FindClick);
    connect(EditText, &QLineEdit::returnPressed, this, &AccountFinder::FindClick);
    followRows();
}

void AccountFinder::Open()
{
    if (m_member.layout == FinderMember::Layout::WholeList) {
        guarded([this] { run(m_member.list, {}, Mode::List); });
        return;
    }
    // The page and group layouts leave the first list to the base class's OpenList().
    if (m_member.layout != FinderMember::Layout::TextAndDates) {
        OpenList();
        return;
    }
    const QDate today = Clock::today();
    EditText->clear();
    DateStart->setDate(today.addDays(-m_member.firstDaysBack));
    DateEnd->setDate(today);
    // The first list reaches firstDaysAhead days past today, although the end box still shows
    // today. With firstDaysAhead at 2, documents dated up to two days ahead are listed.
    guarded([this, today] {
        runText(QStringLiteral("%"), DateStart->date(), today.addDays(m_member.firstDaysAhead));
    });
}

void AccountFinder::FindClick()
{
    // Equal days are allowed and search that single day. Only a start later than the end is
    // refused.
    if (DateEnd->date() < DateStart->date()) {
        Messages::error(this, QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return;
    }
    guarded([this] {
        runText(SearchPattern::contains(EditText->text().trimmed()), DateStart->date(),
                DateEnd->date());
    });
}

// The dates are whole days: the end is bound as the day after it.
void AccountFinder::runText(const QString &pattern, const QDate &start, const QDate &end)
{
    // An end of day D is bound as D+1, so the statement keeps the documents dated D itself.
    run(m_member.list,
        {{QStringLiteral("pattern"), pattern},
         {QStringLiteral("kssj"), start},
         {QStringLiteral("jssj"), end.addDays(1)}},
        Mode::List);
}

void AccountFinder::tellUnreadableFigures(RemoteConnection &connection, const QString &table)
{
    // A QSet gives each key once, however many rows carry it.
    QSet<qint64> listed;
    const Field *key = ADO_mx().fieldByName(QLatin1String(m_member.key));
    // Every row of the freshly opened list is visited in turn, and its key is read while the scope
    // holds that row current.
    for (int row = 0; row < ADO_mx().recordCount(); ++row) {
        const DataSet::RecordScope shown(ADO_mx(), row);
        listed.insert(key->value().toLongLong());
    }
    const QStringList named = billfigures::unreadableAmong(connection, {{table}}, listed);
    // Nothing is said when none of the listed documents has such a figure.
    if (!named.isEmpty())
        m_voice.tell(billfigures::unreadableMessage(named, billfigures::Stops::Show),
                     OperatorVoice::Tone::Error);
}

bool AccountFinder::takeCurrentRow()
{
    // A refusal by the base class returns before the clear, so the previous chosen values stay as
    // they were.
    if (!BillPickerBase::takeCurrentRow())
        return false;
    m_result.clear();
    // Each result field is read from the current row of the list. Every name in resultFields must
    // be a field of the list.
    for (const QString &field : m_member.resultFields)
        m_result.insert(field, ADO_mx().fieldByName(field)->value());
    return true;
}

void AccountFinder::clearResult()
{
    // Both are cleared, so chosen() gives an empty QVariant after a clear.
    BillPickerBase::clearResult();
    m_result.clear();
}
