#include "reportfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace reportfonts
{

namespace
{

const char SerifFamily[] = "Noto Serif CJK SC";

// The Windows face names that templates and config_print.ini were written with, and the face
// of fonts-noto-cjk that prints each in its own style; a name not listed, or whose face is
// missing, prints in the default face.
struct FaceMapping {
    const char16_t *name;
    const char *family;
};

const FaceMapping faces[] = {
    {u"宋体", SerifFamily},        {u"新宋体", SerifFamily},         {u"仿宋", SerifFamily},
    {u"仿宋_GB2312", SerifFamily}, {u"楷体", SerifFamily},           {u"楷体_GB2312", SerifFamily},
    {u"华文宋体", SerifFamily},    {u"华文中宋", SerifFamily},       {u"华文仿宋", SerifFamily},
    {u"华文楷体", SerifFamily},    {u"SimSun", SerifFamily},         {u"NSimSun", SerifFamily},
    {u"FangSong", SerifFamily},    {u"KaiTi", SerifFamily},          {u"STSong", SerifFamily},
    {u"黑体", DefaultFontFamily},  {u"微软雅黑", DefaultFontFamily}, {u"SimHei", DefaultFontFamily},
};

const char *const fontFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc",
};

bool installed(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

bool ensureLoaded()
{
    static const bool loaded = [] {
        const QString family = QString::fromLatin1(DefaultFontFamily);
        if (installed(family) && installed(QString::fromLatin1(SerifFamily)))
            return true;
        for (const char *file : fontFiles) {
            if (QFile::exists(QLatin1String(file)))
                QFontDatabase::addApplicationFont(QLatin1String(file));
        }
        return installed(family);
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
    QString found = QString::fromLatin1(DefaultFontFamily);
    if (installed(family)) {
        found = family;
    } else {
        for (const FaceMapping &face : faces) {
            if (family.trimmed().compare(QString::fromUtf16(face.name), Qt::CaseInsensitive) == 0 &&
                installed(QString::fromLatin1(face.family)))
                found = QString::fromLatin1(face.family);
        }
    }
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
