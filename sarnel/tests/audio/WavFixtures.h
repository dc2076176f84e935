/*
 * Builds small WAV files in memory from a callback that is asked for one value per frame and
 * channel, then writes them to disk. The format fields must be set before a call, because they
 * decide both how samples are encoded and what the header says. The sine writer is a callback on
 * top of the same path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

// WAV files made by the tests: integer PCM of 8 to 32 bits or 32-bit float, interleaved.
struct WavFixture
{
    int channels = 1;
    int rate = 48000;
    int bits = 16;
    // Float files also need `bits` set to 32: the sample size comes from `bits`, so the default 16
    // would keep only two of each float's four bytes.
    bool isFloat = false;

    // `sample(frame, channel)` gives the value written, as a raw integer (or a float for float files).
    QByteArray bytes(int frames, const std::function<double(int frame, int channel)>& sample) const
    {
        const int bytesPerSample = bits / 8;
        QByteArray data;
        data.reserve(frames * channels * bytesPerSample);
        for (int frame = 0; frame < frames; ++frame) {
            for (int channel = 0; channel < channels; ++channel) {
                const double value = sample(frame, channel);
                char raw[4];
                if (isFloat) {
                    const float f = float(value);
                    std::memcpy(raw, &f, 4);
                } else {
                    const qint64 v = qint64(value);
                    // Low byte first. 8-bit WAV samples are unsigned, so -128 is stored as 0 and 0
                    // as 128; wider ones stay signed.
                    for (int b = 0; b < bytesPerSample; ++b)
                        raw[b] = char((bits == 8 ? v + 128 : v) >> (8 * b));
                }
                data.append(raw, bytesPerSample);
            }
        }
        QByteArray file;
        auto put32 = [&file](quint32 v) { char b[4]; qToLittleEndian(v, b); file.append(b, 4); };
        auto put16 = [&file](quint16 v) { char b[2]; qToLittleEndian(v, b); file.append(b, 2); };
        file.append("RIFF");
        // The RIFF size leaves out its own 8-byte header: 200 data bytes give 236 here and a
        // 244-byte file.
        put32(quint32(36 + data.size()));
        file.append("WAVEfmt ");
        put32(16);
        put16(isFloat ? 3 : 1);
        put16(quint16(channels));
        put32(quint32(rate));
        put32(quint32(rate * channels * bytesPerSample));
        put16(quint16(channels * bytesPerSample));
        put16(quint16(bits));
        file.append("data");
        put32(quint32(data.size()));
        file.append(data);
        return file;
    }

    bool write(const QString& path, int frames, const std::function<double(int, int)>& sample) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes(frames, sample)) >= 0;
    }

    // A sine at the frequency, full scale times `level`.
    bool writeSine(const QString& path, int frames, double frequency, double level = 0.5) const
    {
        const double full = isFloat ? 1.0 : double((qint64(1) << (bits - 1)) - 1);
        return write(path, frames, [&](int frame, int channel) {
            // The channel number shifts the phase by one radian each, so channels differ.
            const double value = full * level * std::sin(2.0 * M_PI * frequency * frame / rate + channel);
            // Rounded here because the integer conversion in `bytes` would cut toward zero.
            return isFloat ? value : std::round(value);
        });
    }
};
