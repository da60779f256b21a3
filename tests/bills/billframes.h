/*
 * Builds the BillFrame subclass that handles a BillKind::Id on the given DataModule and hands
 * ownership to the caller. The sublease kinds share SubleaseBill and the trade kinds share
 * TradeBill, each taking the kind to tell its two cases apart.
 */
#pragma once

#include "billkind.h"
#include "issuebill.h"
#include "returnbill.h"
#include "stockcountbill.h"
#include "storagebill.h"
#include "storagereturnbill.h"
#include "subleasebill.h"
#include "tradebill.h"
#include "transferbill.h"

#include <memory>

// The bill of a kind as its window holds it.
inline std::unique_ptr<BillFrame> frameOf(DataModule &data, BillKind::Id kind)
{
    switch (kind) {
    case BillKind::Issue:
        return std::make_unique<IssueBill>(data);
    case BillKind::Return:
        return std::make_unique<ReturnBill>(data);
    case BillKind::Storage:
        return std::make_unique<StorageBill>(data);
    case BillKind::StorageReturn:
        return std::make_unique<StorageReturnBill>(data);
    case BillKind::SubleaseIn:
    case BillKind::SubleaseReturn:
        return std::make_unique<SubleaseBill>(data, kind);
    case BillKind::Purchase:
    case BillKind::Sale:
        return std::make_unique<TradeBill>(data, kind);
    case BillKind::Transfer:
        return std::make_unique<TransferBill>(data);
    case BillKind::StockCount:
        return std::make_unique<StockCountBill>(data);
    }
    // This is reached only for an id outside the listed cases, and the result is then null.
    return nullptr;
}
