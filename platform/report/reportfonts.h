#pragma once

#include "reporttemplate.h"

#include <QFont>
#include <QString>

// Fonts of printed reports. Every template falls back to the CJK font, so that a family
// named in a template but missing on this computer still shows every Chinese character.
namespace reportfonts
{

// Registers the CJK font from the fonts-noto-cjk files when the system's font list lacks
// it; false when it cannot be found at all.
bool ensureLoaded();
QString resolveFamily(const QString &family);
QFont font(const CellStyle &style);

} // namespace reportfonts
