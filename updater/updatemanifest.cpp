/*
 * Converts an update manifest between its struct, its exact text and its signed published form.
 * signedWith and open wrap text() and parse() with the signature placed in front of the text. open
 * verifies before it parses, so parse is reached only for text the key's owner signed. The
 * describes overloads check a file or a byte range against the manifest's size and SHA-256.
 */
#include "updatemanifest.h"

#include "updatesignature.h"

#include <QFile>
#include <QList>

namespace
{

const QByteArray FirstLine = "qintra-update-manifest 1";

// The value of the line "KEY VALUE"; none when the line names another key.
std::optional<QByteArray> value(const QByteArray &line, const QByteArray &key)
{
    // The space is part of the match, so a line such as "programs x" does not count as the key
    // "program".
    if (!line.startsWith(key + ' '))
        return std::nullopt;
    return line.mid(key.size() + 1);
}

std::optional<qint64> number(const std::optional<QByteArray> &text)
{
    bool ok = false;
    // A missing value, non-numeric text or a negative number all give none.
    const qint64 n = text ? text->toLongLong(&ok) : 0;
    return ok && n >= 0 ? std::optional(n) : std::nullopt;
}

} // namespace

UpdateManifest UpdateManifest::describing(const ProgramMark::Identity &identity,
                                          QByteArrayView bytes)
{
    return UpdateManifest{identity, bytes.size(), UpdateSignature::sha256(bytes)};
}

QByteArray UpdateManifest::text() const
{
    return FirstLine + "\nprogram " + identity.program.toUtf8() + "\nversion " +
           QByteArray::number(identity.version) + "\nsize " + QByteArray::number(size) +
           "\nsha256 " + sha256.toHex() + '\n';
}

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    // Text ending in '\n' splits into its five lines plus one empty part after the last newline,
    // hence six parts with the last one empty.
    if (lines.size() != 6 || lines[0] != FirstLine || !lines[5].isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> program = value(lines[1], "program");
    const std::optional<qint64> version = number(value(lines[2], "version"));
    const std::optional<qint64> size = number(value(lines[3], "size"));
    const QByteArray digest = QByteArray::fromHex(value(lines[4], "sha256").value_or(""));
    if (!program || program->isEmpty() || !version || !size ||
        digest.size() != UpdateSignature::Sha256Size)
        return std::nullopt;
    // For example, "version 007" parses to 7, but text() writes "version 7", so the two texts
    // differ and the manifest is refused. Uppercase hex digits in the digest are refused the same
    // way.
    UpdateManifest m{{QString::fromUtf8(*program), *version}, *size, digest};
    // Only the one spelling of each value: the text signed is the text read.
    return m.text() == text ? std::optional(m) : std::nullopt;
}

QByteArray UpdateManifest::signedWith(const QByteArray &secretKey) const
{
    const QByteArray body = text();
    const QByteArray signature = UpdateSignature::sign(secretKey, body);
    // An empty signature from UpdateSignature::sign makes the whole result empty, which the
    // signing tool reports as no secret key.
    return signature.isEmpty() ? QByteArray() : signature + body;
}

std::optional<UpdateManifest> UpdateManifest::open(const QByteArray &publicKey,
                                                   const QByteArray &published)
{
    const QByteArray signature = published.left(UpdateSignature::SignatureSize);
    // A published form shorter than a signature leaves a partial signature and an empty body, and
    // verify decides on those.
    const QByteArray body = published.mid(UpdateSignature::SignatureSize);
    if (!UpdateSignature::verify(publicKey, body, signature))
        return std::nullopt;
    return parse(body);
}

bool UpdateManifest::describes(const QString &path) const
{
    QFile file(path);
    // Comparing sizes first rejects a wrong-size file without hashing it, and it ensures the
    // mapping below covers exactly size bytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    if (size == 0) // an empty file cannot be mapped
        return describes(QByteArrayView());
    const uchar *data = file.map(0, size);
    // A failed mapping counts as the file not being described.
    return data && describes(QByteArrayView(data, size));
}

bool UpdateManifest::describes(QByteArrayView bytes) const
{
    // The size is compared here as well, so this overload gives the same answer when it is called
    // directly with bytes.
    return bytes.size() == size && UpdateSignature::sha256(bytes) == sha256;
}
