/*
 * Shows one device expense record at a time, in an account window built around a DeviceExpense
 * frame whose number caption is 凭证号. The device is chosen through a picker dialog, and its number,
 * name and model are shown read only. The other fields are linked to the record's rq, cflx, fy and
 * bz columns. start() runs only after the whole layout is built.
 */
#include "deviceexpensewindow.h"

#include "devicepicker.h"
#include "fieldlinks.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormDevice_cfgl::TFormDevice_cfgl(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<DeviceExpense>(data), QStringLiteral("凭证号"), parent)
{
    QGridLayout *grid = fieldGrid();
    const PickRow device = pickRow([this] { pickDeviceClick(); });
    deviceEdit = device.edit;
    pickButton = device.button;
    nameLabel = new QLabel;
    modelLabel = new QLabel;
    grid->addWidget(caption(QStringLiteral("设备管理号"), true), 0, 0);
    grid->addLayout(device.layout, 0, 1);
    // Each entry gives a caption, whether it is required and its editor. They fill grid rows from
    // 1 down, because row 0 holds the device picker row.
    const struct {
        const char *caption;
        bool required;
        QWidget *editor;
    } fields[] = {
        {"设备名称", false, nameLabel},
        {"设备类型", false, modelLabel},
        {"日期", true, links().date(QStringLiteral("rq"))},
        {"杂费类型", true, pickChoice("cflx")},
        {"费用", true, links().text(QStringLiteral("fy"))},
        {"备注", false, links().text(QStringLiteral("bz"))},
    };
    int row = 1;
    for (const auto &f : fields) {
        grid->addWidget(caption(QString::fromUtf8(f.caption), f.required), row, 0);
        grid->addWidget(f.editor, row, 1);
        ++row;
    }
    // The row after the last field takes the spare height, so the fields stay at the top.
    grid->setRowStretch(row, 1);
    addNotes({QStringLiteral("注："), QStringLiteral("1.红色栏目为必填"),
              QStringLiteral("2.先保存后打印！"), QStringLiteral("3.赁证号可以修改"),
              QStringLiteral("4.点击修改按钮才可以修改数据")});
    resize(700, 380);
    start();
}

void TFormDevice_cfgl::pickDeviceClick()
{
    // The picker is made and its list read on the first click only, and then kept for later
    // clicks.
    if (!m_picker) {
        m_picker = new TFormselect_device(data(), this);
        m_picker->LoadDevices();
    }
    // Only a pick changes the record's device. A cancel still refreshes the labels from the
    // record.
    if (modal(*m_picker) == PickerDialog::Picked)
        expense().setDevice(m_picker->DeviceBh);
    showState();
}

void TFormDevice_cfgl::showState()
{
    const DeviceExpense::Device &d = expense().device();
    deviceEdit->setText(d.number);
    nameLabel->setText(d.name);
    modelLabel->setText(d.model);
}
