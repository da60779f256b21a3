#pragma once

#include "billframe.h"
#include "billpickertexts.h"
#include "feelines.h"

// A bill whose lines carry loss, damage and repair fees (return, storage, sublease in and
// out): the frame with the fee-line grid. Lines are numbered by their place in the grid from
// 0 and each fee line follows its line's number; a saved bill's save deletes and writes its
// fee lines with its lines, in the same transaction.
class FeeBill : public BillFrame
{
public:
    FeeBill(DataModule &data, BillKind::Id kind);

    FeeLines &feeLines() { return m_fees; }
    Query &ADO_XLD() { return m_fees.ADO_XLD(); }

    // "自动填写杂费".
    void autoFill() { m_fees.autoFill(m_lines); }
    // The "材料丢损" text of the printout.
    QString lossText() { return m_fees.lossText(m_lines); }

protected:
    void openLines(int djBh) override;
    bool lineIsEmpty(const DataSet &lines) const override;
    void deleteFeeLines(int djBh) override;
    void writeLines(int djBh) override;
    void addReportVariables(bool designing) override;
    void addNamedRows(namedcatalogues::Takes &takes) override;
    bool figuresReplaced(const QString &table) override;

private:
    FeeLines m_fees;
};
