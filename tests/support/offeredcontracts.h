#pragma once

#include "contractpickers.h"
#include "contractwindow.h"

#include <QPushButton>
#include <QStringList>

// What a contract window's "查询" offers: the numbers and classes (`sbht`) of the picker's
// list, read when the picker is shown, which is then cancelled.
struct OfferedContracts {
    QStringList numbers, classes;

    explicit OfferedContracts(ContractWindow &window)
    {
        window.showModal = [this](QDialog &dialog) {
            Query &list = static_cast<TFormHtDialog &>(dialog).ADO_ht();
            for (list.first(); !list.eof(); list.next()) {
                numbers << list.fieldByName(QStringLiteral("htbh"))->asString();
                classes << list.fieldByName(QStringLiteral("sbht"))->asString();
            }
            dialog.reject();
            return dialog.result();
        };
        window.btnQuery->click();
    }
};
