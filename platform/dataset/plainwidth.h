#pragma once

#include <QString>
#include <QStringView>

namespace fieldvalue
{

// Digits, signs and separators typed through a Chinese input method come in their
// full-width forms; they mean the same as the plain ones. Trimmed.
QString plainWidth(QStringView text);

} // namespace fieldvalue
