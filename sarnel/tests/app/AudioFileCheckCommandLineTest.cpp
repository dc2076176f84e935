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
        EXPECT_EQ(validated.exitCode, 1) << validated.out.toStdString();
        EXPECT_TRUE(validated.out.contains(QStringLiteral("%1 (%2)\n").arg(audio, QString::fromLatin1(c.reason))))
            << validated.out.toStdString();
        // The build names the file and the reason too, before it encodes anything: no engine call, no support.
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.out.toStdString();
        EXPECT_TRUE(built.out.contains(QStringLiteral("Build Error: These audio files cannot be built into a sound:\n%1 (%2)\n")
                                           .arg(audio, QString::fromLatin1(c.reason))))
            << built.out.toStdString();
        EXPECT_FALSE(built.out.contains(QStringLiteral("support"))) << built.out.toStdString();
        EXPECT_FALSE(built.out.contains(QStringLiteral("System::"))) << built.out.toStdString();
    }
}
