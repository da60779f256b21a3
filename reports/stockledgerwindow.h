#pragma once

#include "reportwindow.h"

class MaterialList;
class QCheckBox;

// "仓库材料进出流水帐": the ledger of one warehouse (or all) and one material name (or all) over a
// period, built by `StockLedger` from the rows of one statement.
class TCKcljcmx : public ReportWindow
{
    Q_OBJECT

public:
    explicit TCKcljcmx(Tdata &data, QWidget *parent = nullptr);

    QCheckBox *CheckBox2 = nullptr;    // "材料名称": cleared, every material name
    MaterialList *ComboBox2 = nullptr; // the material names

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;
    ResultSet worked(ResultSet rows, const Conditions &conditions) const override;
    void resultShown() override;

private:
    QString m_materialText; // of the last run, for the printout
};
