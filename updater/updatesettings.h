#pragma once

#include "releasecheck.h"

#include <QByteArray>
#include <QString>

// Where the updater fetches the new main program from and where it installs it. The built-in
// values are build settings (see updater/CMakeLists.txt); tests pass their own.
struct UpdateSettings {
    QString host; // the update server's address
    quint16 port = 9090;
    QString folder;             // holds the main program, the updater and the temporary file
    QString programName;        // the main program's file, and the process name looked for
    QByteArray publicKey;       // 32-byte Ed25519 key; empty in a build without one
    int lineTimeoutMs = 60000;  // a header line that stays silent this long ends the download
    int blockTimeoutMs = 60000; // so does a body block
    int startLimitMs = ReleaseCheck::StartLimitMs; // for the new program to answer its version

    // The values built into this program, for the folder of its own executable.
    static UpdateSettings builtIn(const QString &folder);

    QString url() const;         // "http://" + host + "/print-net.dat"
    QString programFile() const; // folder + the main program's name
    QString tempFile() const;    // folder + "file.tmp"
};
