// An audio file of a built event that the build cannot open as a sound: a folder where the file should be, or a
// header that claims more channels than a sound may have. The build fails, and it and the validation name the
// file and the reason in the user's terms.
#include "ExampleCommandLineTest.h"
#include "WaveHeaderEdits.h"

#include <gtest/gtest.h>

namespace {

class AudioFileCheckCommandLineTest : public ExampleCommandLineTest
{
};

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
        EXPECT_EQ(validated.exitCode, 1) << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(QStringLiteral("%1 (%2)\n").arg(audio, QString::fromLatin1(c.reason))))
            << validated.said().toStdString();
        // The build names the file and the reason too, before it encodes anything: no engine call, no support.
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().toStdString();
        EXPECT_TRUE(built.said().contains(QStringLiteral("Build Error: These audio files cannot be built into a sound:\n%1 (%2)\n")
                                           .arg(audio, QString::fromLatin1(c.reason))))
            << built.said().toStdString();
        EXPECT_FALSE(built.said().contains(QStringLiteral("support"))) << built.said().toStdString();
        EXPECT_FALSE(built.said().contains(QStringLiteral("System::"))) << built.said().toStdString();
    }
}
