/*
 * Loads Qt's own simplified Chinese texts from the translations directory Qt reports, with the
 * application as the translator's parent.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qttranslations
{

QList<QTranslator *> installChinese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    // If loading or installing fails, the translator is deleted and an empty list returned, so
    // Qt's untranslated texts stay.
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return {translator};
    delete translator;
    return {};
}

} // namespace qttranslations
