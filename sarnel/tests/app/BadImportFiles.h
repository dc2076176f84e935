#pragma once

// Files an audio import must not take silently, one of each kind, for the tests of every way into the import (the
// import command, a paste, a script): each made in a folder, with what the import is to say of it.
#include "WaveHeaderEdits.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <unistd.h>

namespace bad_import_files {

// A whole 16-bit mono WAV file of 8,000 frames at 8 kHz (a data chunk of 16,000 bytes).
inline bool writeWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = 8000;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (quint32 i = 0; i < frames; ++i)
        out << qint16((i % 16) * 1000);
    return out.status() == QDataStream::Ok;
}

struct BadFile
{
    const char* what;
    QString name;
    std::function<bool(const QString& path)> make;
    // Imported (with `said` as its warning) or refused (with `said` as the reason after its path).
    bool imported;
    QString said;
};

inline std::vector<BadFile> badFiles()
{
    return {
        // The kernel fails every read of a process's memory at address 0: a file that opens and cannot be read.
        { "unreadable", QStringLiteral("unreadable.wav"),
            [](const QString& path) { return ::symlink("/proc/self/mem", QFile::encodeName(path).constData()) == 0; },
            false, QStringLiteral("it cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(EIO))) },
        { "more channels than a sound has", QStringLiteral("wide.wav"),
            [](const QString& path) { return writeWav(path) && setWaveChannels(path, 300); }, false,
            QStringLiteral("its header claims more channels than the 32 a sound may have") },
        { "no audio", QStringLiteral("notes.txt"),
            [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write("not audio") == 9;
            },
            false,
            QStringLiteral("it is no audio file (MIDI files, tracker modules, sample banks, playlists and DLS collections "
                           "are not imported)") },
        { "empty", QStringLiteral("empty.wav"),
            [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly);
            },
            false, QStringLiteral("it does not read as audio (the file is damaged, empty or cut short)") },
        { "cut short", QStringLiteral("cut.wav"),
            [](const QString& path) {
                if (!writeWav(path))
                    return false;
                QFile file(path);
                return file.resize(44 + 6000);
            },
            true, QStringLiteral("its data chunk claims 16000 bytes, the file holds 6000 of them") },
    };
}

} // namespace bad_import_files
