/*
 * Finder dialog over the customer file khda: it opens listing every customer by kh_bh and can
 * narrow the list to full names holding a typed text. Preview and design print the customer list
 * from whatever rows the query holds at that moment. takeCurrentRow and clearResult are the
 * PickerDialog hooks that fill or empty KhBh and Khdm.
 */
#include "customerfinder.h"

#include "datasetsource.h"
#include "searchpattern.h"
#include "tdata.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TFormKhFind::TFormKhFind(Tdata &data, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("客户资料"), QStringLiteral("确认"),
                   {{"khqc", "单位名称"},
                    {"frdb", "法人代表"},
                    {"lxrlxdh", "联系电话"},
                    {"lxr", "联系人"},
                    {"dwdz", "地址"}},
                   parent),
      m_data(data)
{
    btnFind = new QPushButton(QStringLiteral("查"));
    Edit1 = addSearchRow(QStringLiteral("单位名称"), btnFind);
    cancelButton()->setText(QStringLiteral("关闭"));
    btnPreview = new QPushButton(QStringLiteral("打印预览"));
    btnDesign = new QPushButton(QStringLiteral("报表设计"));
    for (QPushButton *button : {btnPreview, btnDesign}) {
        button->setAutoDefault(false);
        // Each button goes in at position 0, so "报表设计", inserted second, ends up before "打印预览" at
        // the start of the row.
        buttonRow()->insertWidget(0, button);
    }
    connect(btnFind, &QPushButton::clicked, this, &TFormKhFind::FindClick);
    connect(btnPreview, &QPushButton::clicked, this, &TFormKhFind::PreviewClick);
    connect(btnDesign, &QPushButton::clicked, this, &TFormKhFind::DesignClick);

    ADO_khFind().setSql(QStringLiteral("select * from khda order by kh_bh"));
    ADO_khFind().open();
}

void TFormKhFind::FindClick()
{
    // An empty edit leaves the query and its current list untouched.
    if (Edit1->text().isEmpty())
        return;
    guarded([this] {
        // The query is closed before its statement and parameter change, then opened with the new
        // ones.
        ADO_khFind().close();
        ADO_khFind().setSql(QStringLiteral("select * from khda where khqc like :khqc") +
                            SearchPattern::escapeClause() + QStringLiteral(" order by kh_bh"));
        ADO_khFind().setParam(QStringLiteral("khqc"), SearchPattern::contains(Edit1->text()));
        ADO_khFind().open();
    });
}

void TFormKhFind::registerList()
{
    Report &report = m_data.NewReport();
    report.addDataSet(QStringLiteral("客户资料表"), reportSourceOf(ADO_khFind()));
}

void TFormKhFind::PreviewClick()
{
    // Preview needs an open query; design does not check this.
    if (!ADO_khFind().active())
        return;
    registerList();
    m_data.PreviewReport(ReportTemplate, this);
}

void TFormKhFind::DesignClick()
{
    registerList();
    m_data.DesignReport(ReportTemplate, this);
}

bool TFormKhFind::takeCurrentRow()
{
    const QString code = ADO_khFind().fieldByName(QStringLiteral("khdm"))->asString();
    // A row with an empty code is refused, and KhBh and Khdm keep their previous values.
    if (code.isEmpty())
        return false;
    KhBh = int(ADO_khFind().fieldByName(QStringLiteral("kh_bh"))->asInteger());
    Khdm = code;
    return true;
}

void TFormKhFind::clearResult()
{
    KhBh = 0;
    Khdm.clear();
}
