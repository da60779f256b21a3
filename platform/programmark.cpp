/*
 * Finds a program mark among raw bytes and builds the answer a marked program is expected to give.
 * find tries each place where the prefix occurs and hands the bytes after it to readAt, which
 * accepts only a name, one space and up to 18 digits ended by a NUL or a line end; the first place
 * that passes is returned.
 */
#include "programmark.h"

#include <QByteArray>

namespace ProgramMark
{

namespace
{

bool nameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// NAME VERSION and its end, right after the prefix; none for anything else, such as the
// prefix alone where a program merely looks for marks.
std::optional<Identity> readAt(QByteArrayView rest)
{
    qsizetype i = 0;
    while (i < rest.size() && nameCharacter(rest[i]))
        ++i;
    const qsizetype nameEnd = i;
    if (nameEnd == 0 || i >= rest.size() || rest[i] != ' ')
        return std::nullopt;
    const qsizetype versionStart = ++i;
    // The loop stops at 18 digits so toLongLong cannot overflow qint64. A 19th digit then fails
    // the end check below.
    while (i < rest.size() && digit(rest[i]) && i - versionStart < 18)
        ++i;
    if (i == versionStart || i >= rest.size() || (rest[i] != '\0' && rest[i] != '\n'))
        return std::nullopt;
    return Identity{QString::fromLatin1(rest.first(nameEnd)),
                    rest.sliced(versionStart, i - versionStart).toLongLong()};
}

} // namespace

std::optional<Identity> find(QByteArrayView bytes)
{
    const QByteArrayView prefix(Prefix.data(), qsizetype(Prefix.size()));
    // Searching again from at + 1 passes over a place that fails, such as the prefix alone, and
    // still finds a later mark.
    for (qsizetype at = bytes.indexOf(prefix); at >= 0; at = bytes.indexOf(prefix, at + 1)) {
        if (const auto identity = readAt(bytes.sliced(at + prefix.size())))
            return identity;
    }
    return std::nullopt;
}

QByteArray answerOf(const Identity &identity)
{
    return identity.program.toLatin1() + ' ' + QByteArray::number(identity.version);
}

} // namespace ProgramMark
