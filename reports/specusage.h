#pragma once

#include "listreportwindow.h"
#include "lookupcombo.h"
#include "query.h"
#include "specusagequeries.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class TFormF_print;

// The specification box: every specification, listed with its name and units, shown by its
// name, its key `clgg_bh`.
class SpecificationLookup : public TQLDBLookupComboBox
{
    Q_OBJECT

public:
    explicit SpecificationLookup(Tdata &data);

    // Called whenever the key changes.
    std::function<void()> OnChange;
    ~SpecificationLookup() override;

protected:
    void KeyValueChanged() override;

private:
    Query m_list;
};

// "材料规格使用一缆表".
class TFormclggfbhzb : public ListReportWindow
{
    Q_OBJECT

public:
    explicit TFormclggfbhzb(Tdata &data, QWidget *parent = nullptr);

    SpecificationLookup *cxLookupComboBox1 = nullptr; // "材料规格"
    QLabel *lbl5 = nullptr;                           // the material name
    QDateEdit *cxDateEdit1 = nullptr, *cxDateEdit2 = nullptr;
    QCheckBox *cxCheckBox1 = nullptr, *cxCheckBox2 = nullptr, *cxCheckBox3 = nullptr;

    // Lays out what the grid shows now, run or not, as "打印" prints it.
    void PreparePrint(TFormF_print &printer);
    void GridPrint(); // "打印"

protected:
    std::optional<BoundStatement> prepareRun() override;
    void handReport() override {} // the list prints through the grid printer only
    bool waitsWithPopup() const override { return false; }

private:
    void showSpecification();
};
