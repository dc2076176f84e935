// Object files the tool cannot read as text of its format are named with the reason: one the user may not
// read with the system's own ("Permission denied"), one written in UTF-16 as such. Permission bits do not
// stop the superuser, so a run as root starts the tool as an unprivileged user (setpriv), which the bits do stop.
#include "ExampleCommandLineTest.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QTextCodec>

#include <unistd.h>

using namespace tree_cycles;

namespace {

class UnreadableFileCommandLineTest : public ExampleCommandLineTest
{
protected:
    // The tool run as a user the file's permission bits hold to.
    CommandLineResult runUnprivileged(const QTemporaryDir& folder, const QStringList& arguments)
    {
        if (::geteuid() != 0)
            return runCli(arguments);
        for (const QString& path : { folder.path(), userData.path(), runtime.path() })
            QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
        QStringList all { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH) };
        return runCommandLineTool(QStringLiteral("/usr/bin/setpriv"), userData.path(), runtime.path(), all + arguments);
    }
};

// Gives every file and folder below the project to everyone, as a copy for another user must be.
void openToEveryone(const QString& folder)
{
    for (const QString& path : folderContents(folder).keys())
        QFile::setPermissions(QDir(folder).filePath(path), QFileDevice::Permissions(0x7777));
}

} // namespace

TEST_F(UnreadableFileCommandLineTest, AFileTheUserMayNotReadIsNamedWithTheSystemsReason)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    openToEveryone(folder.path());
    const QString file = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    const CommandLineResult result = runUnprivileged(folder, { QStringLiteral("-diagnostic"), project });
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("The file %1 cannot be read: Permission denied.\n").arg(file)))
        << result.out.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("corrupted"))) << result.out.toStdString();
}

TEST_F(UnreadableFileCommandLineTest, AFileInUtf16IsNamedAsSuch)
{
    for (const char* codec : { "UTF-16LE", "UTF-16BE", "UTF-16" }) {
        SCOPED_TRACE(codec);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString file = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(in.readAll());
        in.close();
        QTextCodec* encoding = QTextCodec::codecForName(codec);
        ASSERT_NE(encoding, nullptr);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(encoding->fromUnicode(text));
        out.close();
        const CommandLineResult result = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(
            QStringLiteral("The file %1 is either corrupted or not an Zevo Sarnel file: line 1: the file is written in UTF-16, "
                           "and a project file must be in UTF-8.\n")
                .arg(file)))
            << result.out.toStdString();
        EXPECT_FALSE(result.out.contains(QStringLiteral("Could not determine tag type"))) << result.out.toStdString();
    }
}
