// The commands the command-line run drives and the project's script systems: each says when it
// can run, and work that is not available yet never reports success.
#include "BuildCommand.h"
#include "ExportGUIDsCommand.h"
#include "ProjectTestSupport.h"
#include "ScriptSystem.h"
#include "ValidateProjectCommand.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Gives each test a project data set of its own, made in memory and never saved, so a command here
// acts on no project file.
class WorkspaceCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        // The variable is set before the model loads and the data set is made, so whatever reads
        // it from then on finds the temporary folder.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        ASSERT_NE(dataSet->workspace(), nullptr);
    }

    // Declared before the data set, so it is destroyed after it: the folder still exists while the
    // project is taken apart.
    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> dataSet;
};

} // namespace

TEST_F(WorkspaceCommandsTest, InTheWindowedToolACommandNeedsAWorkspace)
{
    Workspace* workspace = dataSet->workspace();
    const struct
    {
        const char* what;
        // Each entry builds a fresh command for the workspace it is given, null included, so one
        // loop can check commands of different types.
        std::function<std::unique_ptr<Command>(Workspace*)> make;
    } cases[] = {
        { "validate", [](Workspace* w) { return std::make_unique<ValidateProjectCommand>(w); } },
        { "build", [](Workspace* w) { return std::make_unique<BuildCommand>(w, QStringList(), QStringList()); } },
        { "export GUIDs", [](Workspace* w) { return std::make_unique<ExportGUIDsCommand>(w); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Command> without = c.make(nullptr);
        // A caller that skips canExecute() and tries anyway gets false as well, and the command
        // does not count as succeeded afterwards.
        EXPECT_FALSE(without->canExecute());
        EXPECT_FALSE(without->attemptToExecute());
        EXPECT_FALSE(without->succeeded());
        const std::unique_ptr<Command> with = c.make(workspace);
        // The command is asked but not run.
        EXPECT_TRUE(with->canExecute());
    }
    // The command-line form of validation has a path and no workspace.
    EXPECT_FALSE(ValidateProjectCommand(QStringLiteral("/projects/Game.kavro")).canExecute());
}

TEST_F(WorkspaceCommandsTest, BuildAndExportCommandsNameThemselves)
{
    Workspace* workspace = dataSet->workspace();
    // The flag picks the wording: true gives "Build...", false "Build All Platforms...". Two empty
    // lists give the second text too.
    EXPECT_EQ(BuildCommand(workspace, true).text(), QStringLiteral("Build..."));
    EXPECT_EQ(BuildCommand(workspace, false).text(), QStringLiteral("Build All Platforms..."));
    EXPECT_EQ(BuildCommand(workspace, QStringList(), QStringList()).text(), QStringLiteral("Build All Platforms..."));
    EXPECT_EQ(ExportGUIDsCommand(workspace).text(), QStringLiteral("Export GUIDs..."));
    EXPECT_EQ(ValidateProjectCommand(workspace).text(), QStringLiteral("Validate Project..."));
}

TEST_F(WorkspaceCommandsTest, AReloadOfTheMainScriptsReloadsTheSourceControlScripts)
{
    ExtendedScriptSystem* scripts = dataSet->scriptSystem();
    ASSERT_NE(scripts, nullptr);
    ScriptSystem* sourceControl = dataSet->sourceControlScriptSystem();
    ASSERT_NE(sourceControl, nullptr);
    // Both spies listen before the reload. The second system is never told to reload here, so its
    // one signal must follow from the first system's reload; a count of 2 would mean it reloads
    // twice.
    QSignalSpy reloaded(scripts, &ScriptSystem::scriptsReloaded);
    QSignalSpy followed(sourceControl, &ScriptSystem::scriptsReloaded);
    scripts->reloadScripts();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(followed.count(), 1);
    EXPECT_NE(scripts->engine(), nullptr);
    EXPECT_NE(sourceControl->engine(), nullptr);
    EXPECT_NE(scripts->engine(), sourceControl->engine()) << "each environment has an engine of its own";
}
