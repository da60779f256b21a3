#pragma once

#include "specbatchstatement.h"

// The statement "租费对帐单（按规格结算A）": every issue line a batch charged from its day to
// the period end, every return in the period a credit from its day to the end, taken from
// the oldest batches of its specification first. A sublease charges the pieces sent back
// from their batch's day to the return, and those still held to the end. Driven by the
// statement window and by batch printing.
class THtzfjs_zfqdB : public SpecBatchStatement
{
public:
    explicit THtzfjs_zfqdB(RemoteConnection &connection) : SpecBatchStatement(connection, true) {}

    // Prints without preview (batch printing); nothing before the first calculation.
    void PrintReport(StatementReport &report) const { printTemplate(report); }

protected:
    void priceLease(QList<SpecBatchRow> &) const override {}
};
