#pragma once

class Query;
class TQLDBLookupComboBox;

// A lookup box over the staff list shows each person's code, name, department and post under
// their captions, and is searched and shown by the name. The list is open and names `rydm`,
// `xm`, `bm` and `zw`.
void showStaffColumns(TQLDBLookupComboBox &box, Query &staff);
