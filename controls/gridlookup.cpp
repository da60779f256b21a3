/*
 * Attaches a hidden lookup combo box, bound to the grid's data set, to one grid column as its
 * custom editor.
 */
#include "gridlookup.h"

#include "grid.h"
#include "lookupcombo.h"

TQLDBLookupComboBox *ColumnLookup(TQLDBGrid *grid, int column, const QString &dataField,
                                  const QString &listFields, int dropDownRows)
{
    auto *box = new TQLDBLookupComboBox(grid);
    box->hide();
    box->SetDataSource(grid->GetDataSet());
    box->SetDataField(dataField);
    box->SetListField(listFields);
    box->SetDropDownRows(dropDownRows);
    // Clearing dgControlArrowKeys while the list is open lets the arrow keys move within the list;
    // close-up sets it again.
    const auto arrowsBetweenColumns = [grid](bool on) {
        TQLDBGridOptionsEx options = grid->OptionsEx();
        options.setFlag(dgControlArrowKeys, on);
        grid->SetOptionsEx(options);
    };
    box->OnDropDown = [arrowsBetweenColumns](auto &) { arrowsBetweenColumns(false); };
    box->OnCloseUp = [arrowsBetweenColumns](auto &) { arrowsBetweenColumns(true); };
    grid->Columns()[column]->SetControlType(ctCustomControl);
    grid->Columns()[column]->SetCustomControl(box);
    return box;
}
