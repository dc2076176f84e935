#pragma once

// Edits of a WAV file's header, for tests of what the tool makes of files that claim what they cannot hold.
#include <QFile>
#include <QString>
#include <QtEndian>

// Gives a WAV file's format chunk the channel count; false when the file has none.
inline bool setWaveChannels(const QString& path, quint16 channels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const int format = file.readAll().indexOf("fmt ");
    uchar field[2];
    qToLittleEndian(channels, field);
    return format >= 0 && file.seek(format + 10) && file.write(reinterpret_cast<const char*>(field), 2) == 2;
}
