#pragma once

#include <QByteArray>
#include <QString>

// Files the legacy tests write for the decoder and the conversion to read: the import tests and the application's
// round trip share them.
namespace legacy_test {

// Writes the bytes, making the folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
// A 16-bit mono PCM wave file of the given length.
void writeWave(const QString& path, int frames, int rate);

} // namespace legacy_test
