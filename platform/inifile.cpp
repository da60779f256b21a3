/*
 * Keeps the file as a list of lines, each with its raw GBK bytes plus the kind, trimmed name and
 * value parsed from them. Lookups scan linearly, and a section's lines run from its header to the
 * next header. Writes replace or insert whole lines parsed from re-encoded text. Saving joins the
 * raw bytes with the file's line break through a save file.
 */
#include "inifile.h"

#include "gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QtNumeric>
#include <limits>

namespace
{

bool sameName(const QString &a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows returns a value quoted at both ends without its quotes.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    const qsizetype firstBreak = content.indexOf('\n');
    // Only the first break decides: a bare \n there makes the whole file save with \n, and a file
    // with no break keeps the default \r\n.
    if (firstBreak >= 0 && (firstBreak == 0 || content[firstBreak - 1] != '\r'))
        m_lineBreak = "\n";
    QList<QByteArray> rows = content.split('\n');
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast(); // the break after the last line ends it; it starts no new one
    for (QByteArray &row : rows) {
        // A \r is removed only at the end of a row, so a stray \r inside a line stays part of it.
        if (row.endsWith('\r'))
            row.chop(1);
        m_lines.push_back(parse(row));
    }
}

IniFile::Line IniFile::parse(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    // Only the decoded copy is trimmed and inspected; raw keeps the bytes as they were, so save
    // writes an untouched line back exactly.
    const QString text = gbk::decode(raw).trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        line.kind = Line::Section;
        // Without a closing bracket the name runs to the end of the line: "[Main" names Main.
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype equals = text.indexOf(u'=');
    // equals > 0: a line starting with '=' has no name and stays Other, as does a line without
    // '='.
    if (equals > 0) {
        line.kind = Line::Key;
        line.name = text.left(equals).trimmed();
        line.value = text.mid(equals + 1).trimmed();
    }
    return line;
}

qsizetype IniFile::findSection(QStringView section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
            return qsizetype(i);
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype end = header + 1;
    while (end < qsizetype(m_lines.size()) && m_lines[end].kind != Line::Section)
        ++end;
    return end;
}

qsizetype IniFile::findKey(QStringView section, QStringView key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return -1;
    const qsizetype end = sectionEnd(header);
    // Only the first matching header is searched, so keys under a later header of the same name
    // are never found.
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Section)
            names << line.name;
    }
    return names;
}

QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Key)
            names << m_lines[i].name;
    }
    return names;
}

bool IniFile::hasSection(QStringView section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(QStringView section, QStringView key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(QStringView section, QStringView key, const QString &defaultValue) const
{
    const qsizetype at = findKey(section, key);
    return at < 0 ? defaultValue : unquoted(m_lines[at].value);
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const QString text = readString(section, key);
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++i;
    const qsizetype firstDigit = i;
    qint64 number = 0;
    // Digits are read up to the first non-digit. The running value may reach int max + 1 so the
    // minimum still fits: "-2147483648" reads, while "2147483648" fails the fits test. Text with
    // no digit, such as an empty value or a lone sign, gives the default.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10 + (text[i].unicode() - u'0');
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            return defaultValue;
    }
    if (i == firstDigit)
        return defaultValue;
    number = negative ? -number : number;
    const bool fits = number <= std::numeric_limits<int>::max();
    return fits ? int(number) : defaultValue;
}

double IniFile::readFloat(QStringView section, QStringView key, double defaultValue) const
{
    bool ok = false;
    const double number = readString(section, key).toDouble(&ok);
    return ok && qIsFinite(number) ? number : defaultValue;
}

void IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    QString flat = value;
    // Blanks replace breaks so the value cannot spill onto a line of its own when saved.
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        const QString name = m_lines[existing].name; // keeps the spelling the file uses
        // Rebuilding through parse classifies the line as a reread would; its raw text becomes
        // name=value, dropping the old spacing.
        m_lines[existing] = parse(gbk::encode(name + u'=' + flat));
        return;
    }
    const Line entry = parse(gbk::encode(key.toString() + u'=' + flat));
    qsizetype header = findSection(section);
    if (header < 0) {
        m_lines.push_back(parse(gbk::encode(u'[' + section.toString() + u']')));
        m_lines.push_back(entry);
        return;
    }
    // insertAt moves past each key line, so comments or blanks after the last key stay below the
    // new one.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Key)
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + insertAt, entry);
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::save(QString *error) const
{
    return write(error, false);
}

bool IniFile::savePrivate(QString *error) const
{
    return write(error, true);
}

bool IniFile::write(QString *error, bool ownerOnly) const
{
    QByteArray content;
    for (const Line &line : m_lines)
        content += line.raw + m_lineBreak;
    QSaveFile file(m_path);
    // Set on the new copy before a byte of it is written, never on the file afterwards.
    const bool opened =
        file.open(QIODevice::WriteOnly) &&
        (!ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // QSaveFile writes to a separate copy and replaces the target only on commit, so a failed
    // open, permission change, short write or commit leaves the old file as it was.
    if (opened && file.write(content) == content.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
