#pragma once

#include "programmark.h"

#include <QByteArray>
#include <optional>

// What the maker's signature covers: which program an update file is, its version, and the
// file's size and SHA-256 digest, as lines of text:
//   qintra-update-manifest 1
//   program print
//   version 20120010
//   size 12345678
//   sha256 <64 hex digits>
// It is published beside the file, signed as a whole: the 64-byte signature, then the text.
// Its first line keeps any other file the maker ever signed from passing for a manifest.
struct UpdateManifest {
    ProgramMark::Identity identity;
    qint64 size = 0;
    QByteArray sha256;

    // The manifest of `bytes` as the program `identity`; the signing tool names what the
    // file's program data carries and the program answers.
    static UpdateManifest describing(const ProgramMark::Identity &identity, QByteArrayView bytes);

    QByteArray text() const;
    static std::optional<UpdateManifest> parse(const QByteArray &text);

    // The published form; empty when `secretKey` is not a secret key.
    QByteArray signedWith(const QByteArray &secretKey) const;
    // The manifest in a published form the key's owner signed; none when it is not one.
    static std::optional<UpdateManifest> open(const QByteArray &publicKey,
                                              const QByteArray &published);

    // True when the file at `path` is the one this manifest describes.
    bool describes(const QString &path) const;
    // True when `bytes` are the file this manifest describes.
    bool describes(QByteArrayView bytes) const;
};
