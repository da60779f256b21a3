#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// An ini file as the Windows private-profile functions see it, stored in GBK: sections and
// keys are found without regard to letter case (the first of equal names wins), names and
// values are trimmed, a value quoted at both ends loses its quotes. Writing changes only the
// line of the key concerned, so comments, unknown keys and the order of the file stay as the
// site left them. Changes reach the disk on save().
class IniFile
{
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QStringList sections() const;
    QStringList keys(QStringView section) const;
    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;

    QString readString(QStringView section, QStringView key,
                       const QString &defaultValue = {}) const;
    // The number at the start of the value ("12 pieces" is 12); a value that does not start
    // with one, or does not fit, gives the default.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;
    // The whole value as a number with a decimal point; anything else gives the default.
    double readFloat(QStringView section, QStringView key, double defaultValue) const;

    // Creates the section and the key when missing: a new key follows the last key of its
    // section, a new section goes to the end. Line breaks in the value become blanks.
    void writeString(QStringView section, QStringView key, const QString &value);
    void writeInteger(QStringView section, QStringView key, int value);

    // Writes the file whole or not at all; on failure `error` receives the reason.
    bool save(QString *error = nullptr) const;
    // The same for a file that holds secrets: readable and writable by its owner only,
    // also when it was not before.
    bool savePrivate(QString *error = nullptr) const;

private:
    bool write(QString *error, bool ownerOnly) const;

    struct Line {
        enum Kind { Other, Section, Key };
        QByteArray raw; // as in the file, without the line break
        Kind kind = Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };

    static Line parse(const QByteArray &raw);
    // Index of the section's header line, or -1.
    qsizetype findSection(QStringView section) const;
    // Index of the key's line, or -1.
    qsizetype findKey(QStringView section, QStringView key) const;
    // One past the last line that belongs to the section starting at `header`.
    qsizetype sectionEnd(qsizetype header) const;

    QString m_path;
    QByteArray m_lineBreak = "\r\n";
    std::vector<Line> m_lines;
};
