/*
 * Builds a read-only dialog that lists the loss bill lines whose pieces exceed the quantity out.
 * It shows the caption twice, as the title and as a label above the table, then a four-column
 * table with one row per line, then an OK button that accepts.
 */
#include "lossoverquantitylist.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

LossOverQuantityList::LossOverQuantityList(const QList<LossBill::OverQuantity> &lines,
                                           QWidget *parent)
    : QDialog(parent)
{
    const QString caption = QStringLiteral("丢赔材料数量大于在租数量！");
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(caption));
    // The row count comes from the list, so an empty list gives a table with headers and no rows.
    auto *table = new QTableWidget(int(lines.size()), 4);
    table->setHorizontalHeaderLabels({QStringLiteral("材料名称"), QStringLiteral("材料规格"),
                                      QStringLiteral("在租件数"), QStringLiteral("丢赔件数")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int i = 0; i < lines.size(); ++i) {
        const LossBill::OverQuantity &l = lines.at(i);
        // The cells follow the header order: name, specification, quantity out (general format),
        // then pieces.
        const QStringList cells{l.clmc, l.clgg, l.zcjs.toGeneralString(), QString::number(l.js)};
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(480, 260);
}
