// Bank builds from the command line on copies of the example project: inputs that cannot be
// built end with exit code 1 and their exact lines, write no bank and change no earlier file.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
}

namespace {

class BuildCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
    }

    // A fresh copy of the example in a folder of its own; its project file.
    QString copyExample(QTemporaryDir& into) const
    {
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), into.path()));
        return exampleProjectFile(into.path());
    }

    static bool editFile(const QString& path, const QRegularExpression& pattern, const QString& replacement)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QString before = text;
        text.replace(pattern, replacement);
        return text != before && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    }

    using Result = CommandLineResult;

    Result runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), arguments);
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
};

} // namespace

TEST_F(BuildCommandLineTest, InputsThatCannotBeBuiltEndWithTheirLinesAndChangeNoFile)
{
    const QRegularExpression musicName(QStringLiteral("<value>Music</value>"));
    const auto bankFile = [](const QString& folder, const QString& name) {
        for (const QString& file : QDir(QDir(folder).filePath(QStringLiteral("Metadata/Bank"))).entryList(QDir::Files)) {
            const QString path = QDir(folder).filePath(QStringLiteral("Metadata/Bank/") + file);
            QFile in(path);
            if (in.open(QIODevice::ReadOnly) && in.readAll().contains(QStringLiteral("<value>%1</value>").arg(name).toUtf8()))
                return path;
        }
        return QString();
    };
    const struct
    {
        const char* what;
        std::function<bool(const QString& folder)> change;
        QStringList options;
        QString lines;
    } cases[] = {
        { "two banks of one name",
            [&](const QString& folder) { return editFile(bankFile(folder, QStringLiteral("Music")), musicName,
                                             QStringLiteral("<value>SFX</value>")); },
            {},
            QStringLiteral("Warning: There are issues that should be resolved before building the project:\n\n"
                           "The project contains more than one bank with the following names:\n\"SFX\"\n\n"
                           "Please ensure that all banks within the project have a unique name.\n") },
        { "a bank name that is no file name",
            [&](const QString& folder) { return editFile(bankFile(folder, QStringLiteral("Music")), musicName,
                                             QStringLiteral("<value>../Music</value>")); },
            {},
            QStringLiteral("Build Error: Cannot build bank \"../Music\": its name is not a valid file name.\n"
                           "One or more errors occurred during the build.\n") },
        { "an output sub-folder outside the built-banks folder",
            [&](const QString& folder) {
                return editFile(QDir(folder).filePath(QStringLiteral("Metadata/Workspace.xml")),
                    QRegularExpression(QStringLiteral("(name=\"subDirectory\">\\s*<value>)Desktop")),
                    QStringLiteral("\\1../.."));
            },
            {},
            QStringLiteral("Build Error: The output sub-folder \"../..\" of platform \"Desktop\" is not inside the "
                           "built banks folder \"%1/Build\".\n"
                           "One or more errors occurred during the build.\n") },
        { "an unknown platform", [](const QString&) { return true; },
            { QStringLiteral("-platforms"), QStringLiteral("X") },
            QStringLiteral("Build Banks Error: Unknown platform name \"X\".\n") },
        { "an unknown bank", [](const QString&) { return true; }, { QStringLiteral("-banks"), QStringLiteral("Dialog") },
            QStringLiteral("Build Banks Error: Could not locate bank \"Dialog\".\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_TRUE(c.change(folder.path()));
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        const Result result = runCli(QStringList{ QStringLiteral("-build") } + c.options + QStringList{ project });
        EXPECT_EQ(result.exitCode, 1);
        const QString building = QStringLiteral("Building project \"%1\"...\n").arg(project);
        const QString lines = QString(c.lines).replace(QStringLiteral("%1"), QDir(folder.path()).canonicalPath());
        EXPECT_TRUE(result.out.endsWith(building + lines)) << result.out.toStdString();
        const QMap<QString, QByteArray> after = folderContents(folder.path());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        for (const QString& path : after.keys())
            EXPECT_FALSE(path.endsWith(QStringLiteral(".bank"))) << path.toStdString();
    }
}

TEST_F(BuildCommandLineTest, AProjectWithoutPlatformsIsNotBuilt)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    {
        WorkspaceDataSet dataSet(project, nullptr);
        ASSERT_NE(dataSet.workspace(), nullptr);
        for (ManagedObject* platform : dataSet.workspace()->platforms())
            platform->deleteObject();
        ASSERT_TRUE(dataSet.workspace()->platforms().isEmpty());
        ASSERT_TRUE(dataSet.saveAs(project));
    }
    const Result result = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("Error: The project cannot be built as no platforms have been "
                                                   "configured. Please check the project build settings.\n")))
        << result.out.toStdString();
}

TEST_F(BuildCommandLineTest, AValidationThatFindsErrorsStopsBeforeTheBuildAndTheExport)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // An event file whose folder no longer exists holds an object outside the project's graph.
    bool changed = false;
    for (const QString& file : QDir(QDir(folder.path()).filePath(QStringLiteral("Metadata/Event"))).entryList(QDir::Files)) {
        changed |= editFile(QDir(folder.path()).filePath(QStringLiteral("Metadata/Event/") + file),
            QRegularExpression(QStringLiteral("(<relationship name=\"folder\">\\s*<destination>)\\{[^}]*\\}")),
            QStringLiteral("\\1{00000000-0000-0000-0000-00000000dead}"));
    }
    ASSERT_TRUE(changed);
    const Result result = runCli({ QStringLiteral("-diagnostic"), QStringLiteral("-build"), QStringLiteral("-export-guids"), project });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Project Error: The following objects contains invalid components:\nEvent ")))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("Project validation completed successfully.\n")));
    EXPECT_FALSE(result.out.contains(QStringLiteral("Building project")));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/GUIDs.txt"))));
}

TEST_F(BuildCommandLineTest, PlatformNamesMatchWithoutLetterCaseAndBlanksAroundCommas)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const Result result = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral(" desktop , DESKTOP"), project });
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    EXPECT_EQ(result.out.count(QStringLiteral("Build Status: Preparing to build for Desktop...")), 2) << result.out.toStdString();
}
