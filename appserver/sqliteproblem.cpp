/*
 * Turns an SQLite result code into a few words for the operator, falling back to a general
 * database error for any code not listed.
 */
#include "sqliteproblem.h"

#include <sqlite3.h>

QString sqliteProblem(int resultCode)
{
    // The low byte is the primary code, so any extended code lands in its primary case.
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_NOMEM:
        return QStringLiteral("服务器内存不足");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件出错");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("文件已损坏或不是数据库");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有写入文件的权限");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正忙");
    default:
        return QStringLiteral("数据库出错");
    }
}
