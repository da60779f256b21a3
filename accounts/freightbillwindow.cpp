/*
 * Lays out the internal freight window over a FreightBill. The plate editor and its picker button
 * take the first grid row, followed by the date, weight, freight and destination rows, with a red
 * hint spanning the row beneath them. AccountWindow supplies the commands and states, and start()
 * is called only after every field link and the notes are in place.
 */
#include "freightbillwindow.h"

#include "fieldlinks.h"
#include "tdata.h"
#include "vehiclepicker.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormnbyfgl::TFormnbyfgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<FreightBill>(data), QStringLiteral("凭证号"), parent)
{
    PlateEdit = links().text(QStringLiteral("cph"));
    btn4 = new QPushButton(QStringLiteral("..."));
    btn4->setAutoDefault(false);
    btn4->setFixedWidth(32);
    connect(btn4, &QPushButton::clicked, this, &TFormnbyfgl::btn4Click);
    auto *plate = new QHBoxLayout;
    plate->addWidget(PlateEdit, 1);
    plate->addWidget(btn4);

    QGridLayout *grid = fieldGrid();
    grid->addWidget(caption(QStringLiteral("车号"), true), 0, 0);
    grid->addLayout(plate, 0, 1);
    // Red marks the required fields. Rows start at 1 because the plate row already occupies row 0.
    const struct {
        const char *caption;
        QWidget *editor;
        bool red;
    } fields[] = {{"日期", links().date(QStringLiteral("rq")), true},
                  {"重量", links().text(QStringLiteral("zl")), true},
                  {"运费", links().text(QStringLiteral("yf")), true},
                  {"运送目的地", links().text(QStringLiteral("ysmdd")), false}};
    int row = 1;
    for (const auto &f : fields) {
        grid->addWidget(caption(QString::fromUtf8(f.caption), f.red), row, 0);
        grid->addWidget(f.editor, row, 1);
        ++row;
    }
    // The hint spans both columns on the row after the last field, and the row below it takes any
    // spare height.
    BillTripHint = new QLabel(FreightBill::keptByBill());
    BillTripHint->setWordWrap(true);
    BillTripHint->setStyleSheet(QStringLiteral("color: #c00000"));
    grid->addWidget(BillTripHint, row, 0, 1, 2);
    grid->setRowStretch(row + 1, 1);
    addNotes({QStringLiteral("注："), QStringLiteral("1.红色栏目为必填"),
              QStringLiteral("2.先保存后打印！"), QStringLiteral("3.赁证号可以修改"),
              QStringLiteral("4.点击修改按钮才可以修改数据")});
    resize(640, 380);
    start();
}

void TFormnbyfgl::btn4Click()
{
    TFormYscl_list picker(data(), this);
    // A cancelled picker, or one that returns an empty plate, leaves the trip unchanged. Otherwise
    // the plate is written through the frame into cph, so the linked plate editor shows it.
    if (modal(picker) != PickerDialog::Picked || picker.Cph.isEmpty())
        return;
    frame().setValue("cph", picker.Cph);
    PlateEdit->setFocus();
}

void TFormnbyfgl::showState()
{
    // The hint is visible only while the loaded trip belongs to a material bill, and hidden for
    // trips entered here.
    BillTripHint->setVisible(bill().belongsToBill());
}
