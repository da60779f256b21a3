/*
 * Shows a modal list of the materials that fail a quantity check: a red warning, a read-only grid
 * that selects whole rows, and a confirm button that ends the dialog with result 1. The
 * constructor sets default columns with Figure::Quantity figures, which setColumns may replace
 * before showRows builds them over the check data set.
 */
#include "overquantitylist.h"

#include "dataset.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormClhsdy::TFormClhsdy(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("材料收入数量"));
    resize(760, 320);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("回收材料数量大于发料数量！"));
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    QLDBGrid1 = new TQLDBGrid;
    QLDBGrid1->SetReadOnly(true);
    QLDBGrid1->SetOptions(QLDBGrid1->Options() | dgRowSelect);
    QLDBGrid1->SetAlternateColor(QColor(0xee, 0xf4, 0xff));
    auto *ok = new QPushButton(QStringLiteral("确认"));
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    layout->addWidget(Label1);
    layout->addWidget(QLDBGrid1, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setColumns({{"clmc", "材料名称"},
                {"clgg", "材料规格"},
                GridColumn{"fl", "发出"}.holding(Figure::Quantity),
                GridColumn{"ys", "已收回"}.holding(Figure::Quantity),
                GridColumn{"bcs", "本次收回"}.holding(Figure::Quantity),
                GridColumn{"cz", "多收"}.holding(Figure::Quantity),
                {"dw", "单位"}});
}

void TFormClhsdy::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
}

// The columns follow the rows: each shows its figures as it declares them only over the data
// set whose fields it formats.
void TFormClhsdy::showRows(DataSet &check)
{
    // Clearing first means a repeated call does not double the columns. SetDataSet must come
    // before addGridColumns, which formats the fields of the grid's current data set.
    QLDBGrid1->Columns().Clear();
    QLDBGrid1->SetDataSet(&check);
    addGridColumns(*QLDBGrid1, m_columns);
    FitColumnsToContents(*QLDBGrid1);
}
