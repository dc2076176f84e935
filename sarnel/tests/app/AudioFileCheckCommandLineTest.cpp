// An audio file of a built event that the build cannot open as a sound: a folder where the file should be, or a
// header that claims more channels than a sound may have. The build fails, and the validation fails naming the
// file and the reason in the user's terms.
#include "ExampleCommandLineTest.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

class AudioFileCheckCommandLineTest : public ExampleCommandLineTest
{
};

// Gives a WAV file's format chunk the channel count; false when the file has none.
bool setWaveChannels(const QString& path, quint16 channels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    const int format = bytes.indexOf("fmt ");
    if (format < 0)
        return false;
    uchar field[2];
    qToLittleEndian(channels, field);
    return file.seek(format + 10) && file.write(reinterpret_cast<const char*>(field), 2) == 2;
}

} // namespace

TEST_F(AudioFileCheckCommandLineTest, AnAudioFileTheBuildCannotOpenFailsValidationNamingIt)
{
    const struct
    {
        const char* what;
        quint16 channels;
        const char* reason;
    } cases[] = {
        { "a folder", 0, "a folder, not a file" },
        { "300 channels", 300, "its header claims more channels than the 32 a sound may have" },
        { "33 channels", 33, "its header claims more channels than the 32 a sound may have" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/Music/Arrangement.wav"));
        ASSERT_TRUE(QFileInfo(audio).isFile());
        if (c.channels == 0) {
            ASSERT_TRUE(QFile::remove(audio));
            ASSERT_TRUE(QDir().mkpath(audio));
        } else {
            ASSERT_TRUE(setWaveChannels(audio, c.channels));
        }
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.out.toStdString();
        EXPECT_TRUE(validated.out.contains(QStringLiteral("%1 (%2)\n").arg(audio, QString::fromLatin1(c.reason))))
            << validated.out.toStdString();
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.out.toStdString();
    }
}
