#pragma once

#include "catalogueframe.h"
#include "editablequery.h"
#include "unsavedinput.h"

class Tdata;

// "丢损收费管理": the charge categories, the charge types under them and the default loss and
// repair price of a type for a material name, each row written as it is posted. Nothing is
// checked here; what the database refuses is told in the operator's words.
class TFormXlbzflgl : public CatalogueFrame, public UnsavedInput
{
    Q_OBJECT

public:
    enum Page { CategoriesPage, TypesPage, PricesPage };

    explicit TFormXlbzflgl(Tdata &data, QWidget *parent = nullptr);

    static QString deleteQuestion();
    // Nothing typed is lost: the close writes the rows being edited.
    bool holdsUnsavedInput() const override { return false; }

    EditableQuery ADOlb;
    EditableQuery ADOlx;
    EditableQuery ADO_xlbz;
    Query ADO_lookup_lb;
    Query ADO_clmc;
    Query ADO_LB_LX;
    Query ADO_dw;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void enterPage(int from, int to);
};
