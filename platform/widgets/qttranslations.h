#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

namespace qttranslations
{

// Qt's own texts (the standard buttons, the file and print dialogs) in simplified Chinese,
// from the translations Qt ships (Debian: qt6-translations-l10n). The translators it
// installed, owned by the application; none when the files are missing.
QList<QTranslator *> installChinese(QCoreApplication &app);

} // namespace qttranslations
