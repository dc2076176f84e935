// Object files the tool cannot read as text of its format are named with the reason: one the user may not
// read with the system's own ("Permission denied"), one written in UTF-16 as such. Permission bits do not
// stop the superuser, so a run as root starts the tool as an unprivileged user (setpriv), which the bits do stop.
#include "ExampleCommandLineTest.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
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

TEST_F(UnreadableFileCommandLineTest, AFileOrFolderTheUserMayNotReadIsNamedAndAScriptsSaveFails)
{
    // An object file, the folder of a class's files, and a folder of the tree on the way to them.
    const struct
    {
        const char* folder;
        const char* root;
        const char* named;
        // The folder of the master event folder: without it the project does not open at all.
        bool opens = true;
    } cases[] = {
        { "Event", "Beep", "The file %1 cannot be read: Permission denied.\n" },
        { "Event", nullptr, "%1 (a folder that cannot be read: Permission denied)\n" },
        { "Group", nullptr, "%1 (a folder that cannot be read: Permission denied)\n" },
        { "EventFolder", nullptr, "%1 (a folder that cannot be read: Permission denied)\n", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + (c.root ? c.root : "(folder)"));
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        openToEveryone(folder.path());
        const QString path = c.root
            ? namedObjectFile(folder.path(), QString::fromLatin1(c.folder), QString::fromLatin1(c.root))
            : QDir(folder.path()).filePath(QStringLiteral("Metadata/") + QString::fromLatin1(c.folder));
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        const QString named = QString::fromLatin1(c.named).arg(path);

        const CommandLineResult validated = runUnprivileged(folder, { QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(named)) << validated.said().toStdString();
        EXPECT_FALSE(validated.said().contains(QStringLiteral("Successfully opened project."))) << validated.said().toStdString();
        EXPECT_FALSE(validated.said().contains(QStringLiteral("corrupted"))) << validated.said().toStdString();

        // A script is told, and its save writes nothing.
        const QString script = QDir(folder.path()).filePath(QStringLiteral("edit.js"));
        {
            QFile out(script);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("sarnel.project.workspace.mixer.masterBus.volume = -3;"
                      "try { sarnel.system.print('saved: ' + sarnel.project.save()); }"
                      "catch (e) { sarnel.system.print('refused: ' + e.message); }");
            out.close();
            QFile::setPermissions(script, QFileDevice::Permissions(0x7777));
        }
        const CommandLineResult edited = runUnprivileged(folder, { QStringLiteral("-script"), script, project });
        EXPECT_EQ(edited.exitCode, 1) << edited.said().toStdString();
        EXPECT_TRUE(edited.said().contains(named)) << edited.said().toStdString();
        if (c.opens) {
            EXPECT_TRUE(edited.said().contains(QStringLiteral("Warning: The project is incomplete"))) << edited.said().toStdString();
            EXPECT_TRUE(edited.said().contains(QRegularExpression(
                QStringLiteral("refused: The project is incomplete: these object files could not be loaded:\n")
                + QRegularExpression::escape(path) + QStringLiteral("[^\n]*\nThe save is refused"))))
                << edited.said().toStdString();
        } else {
            EXPECT_TRUE(edited.said().contains(QStringLiteral("Error: Unable to open"))) << edited.said().toStdString();
        }
        EXPECT_FALSE(edited.said().contains(QStringLiteral("saved: "))) << edited.said().toStdString();
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x7777)));
        QMap<QString, QByteArray> after = folderContents(folder.path());
        after.remove(QStringLiteral("edit.js"));
        EXPECT_EQ(after.keys(), before.keys());
        EXPECT_TRUE(after == before);
    }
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
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(
            QStringLiteral("The file %1 is either corrupted or not an Zevo Sarnel file: line 1: the file is written in UTF-16, "
                           "and a project file must be in UTF-8.\n")
                .arg(file)))
            << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("Could not determine tag type"))) << result.said().toStdString();
    }
}
