#pragma once

#include "statementreport.h"

// The fields of the engines' result tables, each with the kind of its figures: a field
// holding the figures of a stored column takes the kind the schema declares for that column;
// a figure an engine works out declares its kind beside its field's name.
namespace resultfield
{

// A field named `name` whose figures are of `kind`; text, a key or a flag with none.
inline ResultField field(const char *name, Figure kind = Figure::None)
{
    return {QString::fromLatin1(name), kind};
}

ResultField dayRent(const char *name); // the contract's day rent of a material (`zfbz.zjjg`)
ResultField factor(const char *name);  // settlement units per piece (`clbz.cs`)

} // namespace resultfield
