#pragma once

#include "losssummaryqueries.h"
#include "reportwindow.h"

class TFormCltshzb1 : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormCltshzb1(Tdata &data, QWidget *parent = nullptr);

    // The subtotals' sum as the footer shows it.
    QString FooterText() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
};
