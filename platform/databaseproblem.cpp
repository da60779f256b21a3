/*
 * Maps a database's English error text to an operator message by testing patterns in table order;
 * text that matches none gets a general message.
 */
#include "databaseproblem.h"

#include <QRegularExpression>

namespace
{
const char16_t Busy[] = u"数据库正忙，请稍后再试";
} // namespace

QString busyDatabase()
{
    return QString::fromUtf16(Busy);
}

QString databaseProblem(const QString &text)
{
    static const struct {
        const char *pattern;
        const char16_t *meaning;
    } problems[] = {
        {"temp_file_limit|temporary file|no space left|disk is full|database or disk is full",
         u"服务器上数据库语句可用的临时文件空间或磁盘空间已经用完，语句没有执行，"
         u"请缩小查询范围或稍后再试"},
        {"out of memory", u"服务器上数据库语句可用的内存已经用完，语句没有执行，"
                          u"请缩小查询范围或稍后再试"},
        {"unique|duplicate key", u"已有相同的记录（编号或名称重复），没有保存"},
        {"foreign key", u"这项资料正被其他资料使用，不能删除或修改"},
        {"not null|null value", u"有必须填写的内容没有填写，没有保存"},
        {"too long", u"输入的文字超过了允许的长度，没有保存"},
        {"out of range|overflow", u"数值超出了允许的范围，没有保存"},
        {"locked|busy|deadlock|serializ", Busy},
    };
    // The first match wins. For example, "duplicate key value violates unique constraint" stops at
    // the third entry, and "deadlock detected" reaches only the last.
    for (const auto &p : problems) {
        // Built on every call and matched without regard to case, anywhere in the text.
        const QRegularExpression pattern(QLatin1String(p.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(text).hasMatch())
            return QString::fromUtf16(p.meaning);
    }
    // Used when no pattern matches.
    return QStringLiteral("应用服务器无法完成这项数据库操作");
}
