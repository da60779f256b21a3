#pragma once

#include "tdata.h"

// The administrator's program on a server, through `options`.
struct Program : Tdata {
    explicit Program(const ConnectionOptions &options)
    {
        RADO().open(options);
        loginState().setAdministrator();
        companySettings().load(RADO());
    }
};
