#pragma once

#include "billfill.h"
#include "billframes.h"
#include "operatorboxes.h"
#include "tdata.h"

// One operator's program on its own connection, as the administrator.
struct BillOperator {
    Tdata data;
    explicit BillOperator(const ConnectionOptions &options)
    {
        data.RADO().open(options);
        data.loginState().setAdministrator();
    }
};
