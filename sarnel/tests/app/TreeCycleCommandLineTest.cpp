// Command-line runs on copies of the example whose folders or bus routing were edited into a cycle
// (a merge of two branches gives one in a single line): the open names every file of the cycle and
// no other, and the run ends with exit code 1, never with a crash or a hang.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
}

using namespace tree_cycles;

namespace {

const char kFolderCycle[] = "one of the folders of a cycle, each inside the next";
const char kOwnFolder[] = "an item that is its own folder";
const char kRoutingCycle[] = "one of the buses of a routing cycle, each routed into the next";
const char kOwnOutput[] = "a bus routed into itself";

class TreeCycleCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    CommandLineResult runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), arguments);
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
};

} // namespace

TEST_F(TreeCycleCommandLineTest, ACycleOfFoldersOrOfBusRoutingFailsTheOpenNamingEachFileOfTheCycle)
{
    const struct
    {
        const char* what;
        std::vector<Link> links;
        // The files named, and how.
        std::vector<Object> cycle;
        const char* text;
        // Files that lead into the cycle without being on it: not named.
        std::vector<Object> outside;
    } cases[] = {
        { "two buses routed into each other", { { "Group", "SFX", "output", "Vehicles" } },
            { { "Group", "SFX" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "three buses", { { "Group", "SFX", "output", "Dialogue" }, { "Group", "Dialogue", "output", "Vehicles" } },
            { { "Group", "SFX" }, { "Group", "Dialogue" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "a bus into itself", { { "Group", "Music", "output", "Music" } }, { { "Group", "Music" } }, kOwnOutput, {} },
        { "two folders inside each other",
            { { "EventFolder", "Ambience", "folder", "Music" }, { "EventFolder", "Music", "folder", "Ambience" } },
            { { "EventFolder", "Ambience" }, { "EventFolder", "Music" } }, kFolderCycle, {} },
        { "a folder inside its own folder", { { "EventFolder", "SFX", "folder", "Footsteps" } },
            { { "EventFolder", "SFX" }, { "EventFolder", "Footsteps" } }, kFolderCycle, { { "Event", "Beep" } } },
        { "a group bus listing the group it routes into as its input", { { "Group", "Vehicles", "input", "SFX" } },
            { { "Group", "SFX" }, { "Group", "Vehicles" } }, kRoutingCycle, {} },
        { "a folder listing the folder it is in as an item", { { "EventFolder", "Footsteps", "items", "SFX" } },
            { { "EventFolder", "SFX" }, { "EventFolder", "Footsteps" } }, kFolderCycle, { { "Event", "Beep" } } },
        { "an event that is its own folder", { { "Event", "Beep", "folder", "Beep" } }, { { "Event", "Beep" } },
            kOwnFolder, {} },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder.path()));
            for (const Link& link : c.links) {
                const QString from = namedObjectFile(folder.path(), QString::fromLatin1(link.folder),
                    QString::fromLatin1(link.name));
                const QString to = namedObjectFile(folder.path(), QString::fromLatin1(link.folder),
                    QString::fromLatin1(link.to));
                ASSERT_FALSE(from.isEmpty() || to.isEmpty()) << link.name << " " << link.to;
                ASSERT_TRUE(relink(from, QString::fromLatin1(link.relationship), idOfFile(to))) << link.name;
            }
            const CommandLineResult result
                = runCli({ QString::fromLatin1(option), exampleProjectFile(folder.path()) });
            EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
            EXPECT_TRUE(result.out.contains(
                QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n")))
                << result.out.toStdString();
            for (const Object& object : c.cycle) {
                const QString path = namedObjectFile(
                    folder.path(), QString::fromLatin1(object.folder), QString::fromLatin1(object.name));
                EXPECT_TRUE(result.out.contains(QStringLiteral("\n%1 (%2)\n").arg(path, QString::fromLatin1(c.text))))
                    << object.name << "\n" << result.out.toStdString();
            }
            for (const Object& object : c.outside) {
                const QString path = namedObjectFile(
                    folder.path(), QString::fromLatin1(object.folder), QString::fromLatin1(object.name));
                EXPECT_FALSE(result.out.contains(path + QStringLiteral(" ("))) << object.name;
            }
            EXPECT_EQ(result.out.count(QStringLiteral(" (one of the ")) + result.out.count(QStringLiteral(" (an item "))
                    + result.out.count(QStringLiteral(" (a bus ")),
                int(c.cycle.size()))
                << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("crashed"))) << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("completed successfully"))) << result.out.toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
        }
    }
}
