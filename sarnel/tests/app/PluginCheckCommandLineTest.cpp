// The plug-ins of events in banks that no library gives: the build refuses the banks, and the validation fails
// naming each plug-in with the event and its file, and telling a library that is missing (the folders searched)
// from one that does not load (the library and the reason).
#include "ExampleCommandLineTest.h"
#include "ExampleValues.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace tree_cycles;

namespace {

class PluginCheckCommandLineTest : public ExampleCommandLineTest
{
};

} // namespace

// Each case damages a fresh copy of the example, then runs the validation and the build on that
// same copy. The first two cases leave no library to find, the last two leave a file that is there
// but cannot be loaded, and the messages must differ accordingly.
TEST_F(PluginCheckCommandLineTest, APluginNoLibraryGivesFailsValidationTellingMissingFromUnloadable)
{
    enum Change
    {
        NoPluginsFolder,
        LibraryDeleted,
        LibraryOfRandomBytes,
        LibraryEmpty,
    };
    const struct
    {
        Change change;
        const char* what;
    } cases[] = {
        { NoPluginsFolder, "the example without its Plugins folder" },
        { LibraryDeleted, "the gain plug-in's library deleted" },
        { LibraryOfRandomBytes, "the gain plug-in's library replaced by random bytes" },
        { LibraryEmpty, "the gain plug-in's library emptied" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString plugins = QDir(folder.path()).filePath(QStringLiteral("Plugins"));
        const QString library = QDir(plugins).filePath(QString::fromLatin1(example::GainPluginLibrary));
        // Opening a file for writing creates it when absent, so a wrong path would go unnoticed in
        // the last two cases without this check.
        ASSERT_TRUE(QFileInfo(library).isFile());
        switch (c.change) {
        case NoPluginsFolder:
            ASSERT_TRUE(QDir(plugins).removeRecursively());
            break;
        case LibraryDeleted:
            ASSERT_TRUE(QFile::remove(library));
            break;
        case LibraryOfRandomBytes:
        // The braces also end the life of the file object, which closes the file and flushes the
        // bytes before the command line reads it.
        case LibraryEmpty: {
            QFile out(library);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The emptied library has size 0, so the loop below does nothing and the write returns
            // 0, equal to the size. Otherwise the loop sets all 65536 bytes.
            QByteArray bytes(c.change == LibraryEmpty ? 0 : 64 * 1024, Qt::Uninitialized);
            // The fixed seed gives the same bytes on every run.
            QRandomGenerator generator(7);
            for (char& byte : bytes)
                byte = char(generator.bounded(256));
            ASSERT_EQ(out.write(bytes), bytes.size());
            break;
        }
        }
        const QString beep = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(
            QStringLiteral("These plug-ins of events in banks are in no plug-in library that loaded, or do not match it, which no build takes:\n")))
            << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(
            QStringLiteral("%1, used by event:/SFX/Beep (the file %2)\n").arg(QString::fromLatin1(example::GainPlugin), beep)))
            << validated.said().toStdString();
        // Removing the whole folder takes the tone plug-in away too, so Drone is named as well. In
        // the other three cases only the gain library is touched, and naming Drone would be wrong.
        const bool tone = c.change == NoPluginsFolder;
        EXPECT_EQ(validated.said().contains(QStringLiteral("%1, used by event:/SFX/Drone").arg(QString::fromLatin1(example::TonePlugin))), tone)
            << validated.said().toStdString();
        // The searched folder is listed either way, but marked as missing only when it is gone.
        // With just the library deleted, its line ends right after the path.
        if (c.change == NoPluginsFolder || c.change == LibraryDeleted) {
            EXPECT_TRUE(validated.said().contains(QStringLiteral("No library of the plug-in folders holds them. The folders searched:\n")
                + (c.change == NoPluginsFolder ? QStringLiteral("%1 (missing)\n") : QStringLiteral("%1\n")).arg(plugins)))
                << validated.said().toStdString();
        } else {
            // The match stops after the colon, so the reason that follows is left unchecked.
            EXPECT_TRUE(validated.said().contains(
                QStringLiteral("These plug-in libraries of the plug-in folders cannot be loaded:\n%1: ").arg(library)))
                << validated.said().toStdString();
        }
        // The build refuses what the validation names.
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().toStdString();
        EXPECT_TRUE(built.said().contains(QStringLiteral("%1, which is referenced by:\n        event:/SFX/Beep")
                                           .arg(QString::fromLatin1(example::GainPlugin))))
            << built.said().toStdString();
    }
}

TEST_F(PluginCheckCommandLineTest, TheExampleWithItsPluginsPassesValidation)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
    EXPECT_EQ(validated.exitCode, 0) << validated.said().toStdString();
    // Stricter than the exit code: the output may not mention plug-ins at all, even in a message
    // that lets the validation pass.
    EXPECT_FALSE(validated.said().contains(QStringLiteral("plug-in"))) << validated.said().toStdString();
    EXPECT_TRUE(validated.said().contains(QStringLiteral("Project validation completed successfully."))) << validated.said().toStdString();
}
