#pragma once

#include <QString>

class QLabel;

// A field caption, red when the field must be filled before a save: the windows' one sign of a
// required field, also used for the note that explains it ("红色栏目为必填").
QLabel *fieldCaption(const QString &text, bool required = true);
