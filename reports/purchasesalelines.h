#pragma once

#include "purchasesalelinequeries.h"
#include "reportwindow.h"

class TFormXlclfqd : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormXlclfqd(Tdata &data, QWidget *parent = nullptr);

    // The subtotals' sum as the footer shows it.
    QString FooterText() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
};
