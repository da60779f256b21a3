#pragma once

// What a field holds. Integer, Money, Decimal (with its own scale) and Float are
// kept apart so that amounts and quantities never pass through binary floating point.
enum class FieldType { Integer, Decimal, Money, Float, Text, Date, DateTime, Boolean, Blob };

// Where a field's value comes from: a stored column, the list data set of a
// lookup, or the data set's calculate-fields listeners.
enum class FieldKind { Data, Lookup, Calculated };

enum class DataSetState { Inactive, Browse, Edit, Insert };
