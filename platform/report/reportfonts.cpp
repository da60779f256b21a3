#include "reportfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace reportfonts
{

bool ensureLoaded()
{
    static const bool loaded = [] {
        const QString family = QString::fromLatin1(DefaultFontFamily);
        if (QFontDatabase::families().contains(family))
            return true;
        const char *files[] = {
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
        };
        for (const char *file : files) {
            if (QFile::exists(QLatin1String(file)))
                QFontDatabase::addApplicationFont(QLatin1String(file));
        }
        return QFontDatabase::families().contains(family);
    }();
    return loaded;
}

QString resolveFamily(const QString &family)
{
    static QHash<QString, QString> resolved;
    auto it = resolved.constFind(family);
    if (it != resolved.constEnd())
        return *it;
    ensureLoaded();
    const QString found = QFontDatabase::families().contains(family, Qt::CaseInsensitive)
                              ? family
                              : QString::fromLatin1(DefaultFontFamily);
    resolved.insert(family, found);
    return found;
}

QFont font(const CellStyle &style)
{
    QFont font(resolveFamily(style.font));
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // The same glyph widths on screen and on paper, so the preview shows the printed lines.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Shaped next to Latin letters, the CJK font swaps its digits for glyphs that no
    // character maps to, and a PDF reader then finds "FL2012" as "FL". Plain character to
    // glyph mapping keeps every digit findable, and is quicker.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

} // namespace reportfonts
