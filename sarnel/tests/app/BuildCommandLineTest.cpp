// Bank builds from the command line on copies of the example project: inputs that cannot be
// built end with exit code 1 and their exact lines, write no bank and change no earlier file.
#include "../framework/EnvironmentScope.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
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

    // A fresh copy of the example in a folder of its own, with its plug-in libraries in its
    // plug-in folder; its project file.
    QString copyExample(QTemporaryDir& into) const
    {
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), into.path()));
        QString error;
        EXPECT_TRUE(placeExamplePlugins(into.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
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
    QString statusLines = QStringLiteral("Build Status: Preparing to build for Desktop...\n");
    for (const char* bank : { "Master Bank", "Ambience", "Dialogue", "Music", "SFX" })
        statusLines += QStringLiteral("Build Status: Loading \"%1\" objects...\n"
                                      "Build Status: Building \"%1\" for Desktop...\n")
                           .arg(QString::fromLatin1(bank));
    const struct
    {
        const char* what;
        std::function<bool(const QString& folder)> change;
        QStringList options;
        QString lines;
        // The project was built before the change: its banks are earlier files that must stay.
        bool builtBefore = false;
        // What a build that ran says at its end of the files it wrote and did not write.
        QString listed = {};
    } cases[] = {
        { "a missing asset",
            [](const QString& folder) {
                return QFile::remove(QDir(folder).filePath(QStringLiteral("Assets/Vehicles/Engine.wav")));
            },
            { QStringLiteral("-platforms"), QStringLiteral("Desktop") },
            statusLines
                + QStringLiteral("Build Error: Failed to encode bank \"SFX\" due to missing file "
                                 "\"%1/Assets/Vehicles/Engine.wav\".\n"
                                 "Build Error: A specified file could not be found.\n"
                                 "One or more errors occurred during the build.\n"),
            true,
            QStringLiteral("Wrote 5 bank files to \"%1/Build/Desktop\":\n"
                           "    Master Bank.bank\n    Master Bank.strings.bank\n    Ambience.bank\n    Dialogue.bank\n"
                           "    Music.bank\n"
                           "Did not write 1 bank file; a file of this name there is from an earlier build:\n"
                           "    %1/Build/Desktop/SFX.bank\n") },
        { "no platforms",
            [](const QString& folder) {
                const QString project = exampleProjectFile(folder);
                WorkspaceDataSet dataSet(project, nullptr);
                if (!dataSet.workspace())
                    return false;
                for (ManagedObject* platform : dataSet.workspace()->platforms())
                    platform->deleteObject();
                return dataSet.workspace()->platforms().isEmpty() && dataSet.saveAs(project);
            },
            {},
            QStringLiteral("Error: The project cannot be built as no platforms have been configured. Please check "
                           "the project build settings.\n") },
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
        if (c.builtBefore) {
            ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
        }
        ASSERT_TRUE(c.change(folder.path()));
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        const Result result = runCli(QStringList{ QStringLiteral("-build") } + c.options + QStringList{ project });
        EXPECT_EQ(result.exitCode, 1);
        const QString building = QStringLiteral("Building project \"%1\"...\n").arg(project);
        const QString lines = QString(c.lines).replace(QStringLiteral("%1"), QDir(folder.path()).canonicalPath());
        // What the run did goes to standard output; its errors and warnings, and nothing else, to standard error.
        const QString status = lines.startsWith(statusLines) ? statusLines : QString();
        const QString listed = QString(c.listed).replace(QStringLiteral("%1"), QDir(folder.path()).canonicalPath());
        EXPECT_TRUE(result.out.endsWith(building + status + listed)) << result.out.toStdString();
        EXPECT_EQ(result.err.toStdString(), lines.mid(status.size()).toStdString());
        // Earlier files keep their bytes, and no bank file is written that was not there before.
        const QMap<QString, QByteArray> after = folderContents(folder.path());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        for (const QString& path : after.keys())
            EXPECT_TRUE(!path.endsWith(QStringLiteral(".bank")) || before.contains(path)) << path.toStdString();
        if (c.builtBefore) {
            EXPECT_TRUE(before.contains(QStringLiteral("Build/Desktop/SFX.bank")));
        } else {
            // Nothing is encoded for a build refused before its events are read.
            for (const QString& path : after.keys())
                EXPECT_FALSE(path.startsWith(QStringLiteral(".cache/vqzcache/"))) << path.toStdString();
        }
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
    EXPECT_TRUE(result.said().endsWith(QStringLiteral("Error: The project cannot be built as no platforms have been "
                                                   "configured. Please check the project build settings.\n")))
        << result.said().toStdString();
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
    EXPECT_TRUE(result.said().contains(QStringLiteral("Project Error: The following objects contains invalid components:\nEvent ")))
        << result.said().toStdString();
    EXPECT_TRUE(result.said().endsWith(QStringLiteral("Project validation found errors.\n"))) << result.said().toStdString();
    EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully")));
    EXPECT_FALSE(result.said().contains(QStringLiteral("Building project")));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/GUIDs.txt"))));
}

TEST_F(BuildCommandLineTest, PlatformNamesMatchWithoutLetterCaseAndBlanksAroundCommas)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const Result result = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral(" desktop , DESKTOP"), project });
    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
    EXPECT_EQ(result.said().count(QStringLiteral("Build Status: Preparing to build for Desktop...")), 2) << result.said().toStdString();
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The offsets at which two byte strings of one length differ.
QList<int> differingOffsets(const QByteArray& a, const QByteArray& b)
{
    QList<int> offsets;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            offsets.append(i);
    }
    return offsets;
}

// The little-endian 32-bit value at `at`.
quint32 valueAt(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The bytes of an id as a bank stores it: the first three fields little-endian, then the rest.
QByteArray idBytes(const QUuid& id)
{
    QByteArray bytes = id.toRfc4122();
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

// The offset of the loading mode of the waveform resource of the id: the last field of its "WAV "
// chunk (id, sample-bank and sub-sound indices, mode); -1 when there is not exactly one.
int loadingModeOffset(const QByteArray& bank, const QUuid& id)
{
    const QByteArray wanted = idBytes(id);
    int found = -1;
    for (int at = bank.indexOf("WAV "); at >= 0; at = bank.indexOf("WAV ", at + 1)) {
        const int end = at + 8 + int(valueAt(bank, at + 4));
        if (end > bank.size() || end - 4 < at + 8 + 16 || bank.mid(at + 8, 16) != wanted)
            continue;
        if (found >= 0)
            return -1;
        found = end - 4;
    }
    return found;
}

// The id of the project's object file in the folder (below Metadata) that holds the text.
QString objectFileId(const QString& project, const QString& folder, const QString& text)
{
    const QDir dir(QDir(project).filePath(QStringLiteral("Metadata/") + folder));
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (fileBytes(dir.filePath(name)).contains(text.toUtf8()))
            return QFileInfo(name).completeBaseName();
    }
    return QString();
}

} // namespace

TEST_F(BuildCommandLineTest, StreamingAndDecompressedFilesKeepTheirSampleDataAndCarryTheirLoadingMode)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QDir banks(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop")));
    const QStringList desktop { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project };
    ASSERT_EQ(runCli(desktop).exitCode, 0);
    const QByteArray inMemorySfx = fileBytes(banks.filePath(QStringLiteral("SFX.bank")));
    const QByteArray inMemoryMusic = fileBytes(banks.filePath(QStringLiteral("Music.bank")));
    const QByteArray ambience = fileBytes(banks.filePath(QStringLiteral("Ambience.bank")));
    const QString beep = objectFileId(folder.path(), QStringLiteral("AudioFile"), QStringLiteral("<value>SFX/Beep.wav</value>"));
    const QString theme = objectFileId(folder.path(), QStringLiteral("AudioFile"), QStringLiteral("<value>Music/Theme.wav</value>"));
    const QRegularExpression desktopPattern(
        QStringLiteral("class=\"Platform\" id=\"(\\{[^}]*\\})\">\\s*<property name=\"hardwareType\">\\s*<value>0<"));
    const QString platform = desktopPattern.match(QString::fromUtf8(fileBytes(QDir(folder.path()).filePath(
        QStringLiteral("Metadata/Workspace.xml"))))).captured(1);
    ASSERT_FALSE(beep.isEmpty());
    ASSERT_FALSE(theme.isEmpty());
    ASSERT_FALSE(platform.isEmpty());

    // The theme gets a setting of its own, as the platform's but decompressed into memory: its
    // sample data stays as it was, and only its loading mode changes.
    const QDir metadata(QDir(folder.path()).filePath(QStringLiteral("Metadata")));
    {
        QFile setting(metadata.filePath(QStringLiteral("EncodingSetting/{5e7d0c61-2f4a-4b8e-9d35-0a6c1f2e8b47}.xml")));
        ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
        setting.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<objects serializationModel="Sarnel.01.09.00">
    <object class="EncodingSetting" id="{5e7d0c61-2f4a-4b8e-9d35-0a6c1f2e8b47}">
        <property name="encodingFormat">
            <value>1</value>
        </property>
        <property name="loadingMode">
            <value>1</value>
        </property>
        <relationship name="platform">
            <destination>%1</destination>
        </relationship>
        <relationship name="encodable">
            <destination>%2</destination>
        </relationship>
    </object>
</objects>
)").arg(platform, theme).toUtf8());
    }
    Result result = runCli(desktop);
    ASSERT_EQ(result.exitCode, 0) << result.said().toStdString();
    const QByteArray decompressed = fileBytes(banks.filePath(QStringLiteral("Music.bank")));
    ASSERT_EQ(decompressed.size(), inMemoryMusic.size());
    const int themeMode = loadingModeOffset(decompressed, QUuid(theme));
    ASSERT_GE(themeMode, 0);
    EXPECT_EQ(valueAt(inMemoryMusic, themeMode), 0u) << "loaded into memory before";
    EXPECT_EQ(valueAt(decompressed, themeMode), 1u);
    for (int offset : differingOffsets(decompressed, inMemoryMusic))
        EXPECT_TRUE(offset >= themeMode && offset < themeMode + 4) << "only the mode changes, not at " << offset;
    EXPECT_EQ(fileBytes(banks.filePath(QStringLiteral("SFX.bank"))), inMemorySfx) << "the theme is in no other bank";

    // The beep streams: every bank that plays it, the music bank through the nested event too,
    // carries the streaming mode; a bank without it keeps its bytes.
    ASSERT_TRUE(editFile(metadata.filePath(QStringLiteral("AudioFile/%1.xml").arg(beep)),
        QRegularExpression(QStringLiteral("(\\s*<relationship name=\"masterAssetFolder\">)")),
        QStringLiteral("\n        <property name=\"isStreaming\">\n            <value>true</value>\n        "
                       "</property>\\1")));
    result = runCli(desktop);
    ASSERT_EQ(result.exitCode, 0) << result.said().toStdString();
    for (const char* name : { "SFX.bank", "Music.bank" }) {
        SCOPED_TRACE(name);
        const QByteArray built = fileBytes(banks.filePath(QString::fromLatin1(name)));
        const int mode = loadingModeOffset(built, QUuid(beep));
        ASSERT_GE(mode, 0);
        EXPECT_EQ(valueAt(built, mode), 2u);
    }
    const int before = loadingModeOffset(inMemorySfx, QUuid(beep));
    ASSERT_GE(before, 0);
    EXPECT_EQ(valueAt(inMemorySfx, before), 0u) << "loaded into memory before";
    EXPECT_EQ(fileBytes(banks.filePath(QStringLiteral("Ambience.bank"))), ambience);
}

TEST_F(BuildCommandLineTest, AnAssetReadFromOutsideTheAssetsFolderIsABuildErrorWhateverLeadsItThere)
{
    const struct
    {
        const char* what;
        const char* assetPath; // the beep's path afterwards
        bool link;             // its folder becomes a link to a folder outside the assets folder
    } cases[] = {
        { "a link on the way", "SFX/Beep.wav", true },
        { "a parent step", "../Beep.wav", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QDir root(folder.path());
        const QString beep = objectFileId(folder.path(), QStringLiteral("AudioFile"), QStringLiteral("<value>SFX/Beep.wav</value>"));
        ASSERT_FALSE(beep.isEmpty());
        if (c.link) {
            ASSERT_TRUE(QDir().rename(root.filePath(QStringLiteral("Assets/SFX")), root.filePath(QStringLiteral("Outside"))));
            ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Outside")), root.filePath(QStringLiteral("Assets/SFX"))));
        } else {
            ASSERT_TRUE(QFile::copy(root.filePath(QStringLiteral("Assets/SFX/Beep.wav")), root.filePath(QStringLiteral("Beep.wav"))));
            ASSERT_TRUE(editFile(root.filePath(QStringLiteral("Metadata/AudioFile/%1.xml").arg(beep)),
                QRegularExpression(QStringLiteral("<value>SFX/Beep.wav</value>")), QStringLiteral("<value>../Beep.wav</value>")));
        }
        const Result result = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
        EXPECT_NE(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(
            QStringLiteral("Build Error: The asset path \"%1\" is not inside the assets folder.").arg(QString::fromLatin1(c.assetPath))))
            << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("Build completed successfully."))) << result.said().toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
    }
}

TEST_F(BuildCommandLineTest, AnAudioFileThatIsALinkIsBuiltFromTheFileItLeadsTo)
{
    // The bank of the example as it is, for the link's builds to match.
    QTemporaryDir plain;
    const QString plainProject = copyExample(plain);
    const Result reference = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), plainProject });
    ASSERT_EQ(reference.exitCode, 0) << reference.out.toStdString();
    const QByteArray sfx = fileBytes(QDir(plain.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank")));
    ASSERT_FALSE(sfx.isEmpty());
    const struct
    {
        const char* what;
        bool relative; // the link's text is relative to its folder
    } cases[] = {
        { "an absolute link out of the project", false },
        { "a relative link out of the assets folder", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QDir root(folder.path());
        const QString beep = root.filePath(QStringLiteral("Assets/SFX/Beep.wav"));
        const QString shared = root.filePath(QStringLiteral("Shared Sounds/Beep.wav"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(shared).absolutePath()));
        ASSERT_TRUE(QFile::rename(beep, shared));
        ASSERT_TRUE(QFile::link(c.relative ? QStringLiteral("../../Shared Sounds/Beep.wav") : shared, beep));
        ASSERT_TRUE(QFileInfo(beep).isSymLink() && QFileInfo(beep).isFile());
        for (const QStringList& step : { QStringList { QStringLiteral("-diagnostic") },
                 QStringList { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop") } }) {
            const Result result = runCli(step + QStringList { project });
            EXPECT_EQ(result.exitCode, 0) << step.join(QLatin1Char(' ')).toStdString() << "\n" << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("is not inside the assets folder"))) << result.out.toStdString();
        }
        EXPECT_EQ(fileBytes(root.filePath(QStringLiteral("Build/Desktop/SFX.bank"))), sfx);
        EXPECT_TRUE(QFileInfo(beep).isSymLink());
    }
}

TEST_F(BuildCommandLineTest, TheBuildListsEachBankFileItWroteUnderTheFolderItWroteItTo)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const Result result = runCli({ QStringLiteral("-build"), project });
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QDir built(QDir(folder.path()).filePath(QStringLiteral("Build")));
    const QStringList platforms = built.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(platforms.size(), 2) << "the example builds for several platforms";
    for (const QString& platform : platforms) {
        SCOPED_TRACE(platform.toStdString());
        // Every bank file in the folder, and nothing else, under the folder's line.
        const QDir banks(built.filePath(platform));
        QStringList files = banks.entryList({ QStringLiteral("*.bank") }, QDir::Files);
        ASSERT_FALSE(files.isEmpty());
        const QString header = QStringLiteral("Wrote %1 bank files to \"%2\":\n")
                                   .arg(files.size())
                                   .arg(QDir::toNativeSeparators(QFileInfo(banks.path()).absoluteFilePath()));
        const int at = result.out.indexOf(header);
        ASSERT_GE(at, 0) << result.out.toStdString();
        QStringList listed;
        for (const QString& line : result.out.mid(at + header.size()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("    ")))
                break;
            listed.append(line.mid(4));
        }
        listed.sort();
        files.sort();
        EXPECT_EQ(listed, files);
    }
    EXPECT_TRUE(result.out.trimmed().endsWith(QStringLiteral("Build completed successfully."))) << result.out.toStdString();
}

// The bank files a run's output lists: under each "Wrote" line, in its folder, and under the "Did not write" line.
struct ListedBanks
{
    QStringList written;
    QStringList unwritten;
};

ListedBanks listedBanks(const QString& out)
{
    ListedBanks listed;
    static const QRegularExpression wrote(QStringLiteral("^Wrote \\d+ bank files? to \"(.+)\":$"));
    QStringList* into = nullptr;
    QString folder;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("    ")) && into) {
            into->append(folder.isEmpty() ? line.mid(4) : QDir(folder).absoluteFilePath(line.mid(4)));
            continue;
        }
        into = nullptr;
        if (const QRegularExpressionMatch match = wrote.match(line); match.hasMatch()) {
            folder = match.captured(1);
            into = &listed.written;
        } else if (line.startsWith(QStringLiteral("Did not write "))) {
            folder.clear();
            into = &listed.unwritten;
        }
    }
    listed.written.sort();
    listed.unwritten.sort();
    return listed;
}

// A build that fails some banks and builds the others says which files are of this build and which it did not
// write: a build machine then knows which banks in the folder are older than the project.
TEST_F(BuildCommandLineTest, AFailedBuildListsTheBankFilesItWroteAndThoseItDidNot)
{
    QTemporaryDir whole;
    const Result complete = runCli({ QStringLiteral("-build"), copyExample(whole) });
    ASSERT_EQ(complete.exitCode, 0) << complete.said().toStdString();
    const QString wholeRoot = QFileInfo(whole.path()).absoluteFilePath() + QLatin1Char('/');
    QStringList every;
    for (const QString& path : listedBanks(complete.out).written)
        every.append(path.mid(wholeRoot.size()));
    every.sort();
    ASSERT_GE(every.size(), 8) << complete.out.toStdString();

    const struct
    {
        const char* what;
        std::function<bool(const QString&)> breakIt;
        QStringList failed;
    } cases[] = {
        { "an instrument's plug-in library missing",
            [](const QString& root) {
                return QFile::remove(QDir(root).filePath(QStringLiteral("Plugins/libzevo_test_plugins_10.so")));
            },
            { QStringLiteral("Build/Desktop/SFX.bank"), QStringLiteral("Build/Mobile/SFX.bank") } },
        { "an audio file of a format no decoder reads",
            [](const QString& root) {
                const QString bird = QDir(root).filePath(QStringLiteral("Assets/Ambience/Bird.wav"));
                QByteArray bytes = fileBytes(bird);
                const int format = bytes.indexOf("fmt ") + 8;
                if (format < 8)
                    return false;
                bytes[format] = char(0x34);
                bytes[format + 1] = char(0x12);
                QFile file(bird);
                return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
            },
            { QStringLiteral("Build/Desktop/Ambience.bank"), QStringLiteral("Build/Mobile/Ambience.bank") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_TRUE(c.breakIt(folder.path()));
        const Result result = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        const ListedBanks listed = listedBanks(result.out);
        const QString root = QFileInfo(folder.path()).absoluteFilePath() + QLatin1Char('/');
        QStringList onDisk;
        QDirIterator banks(root + QStringLiteral("Build"), { QStringLiteral("*.bank") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (banks.hasNext())
            onDisk.append(banks.next());
        onDisk.sort();
        // Every file the build left is listed as written, and the rest of the build's files as not written.
        EXPECT_EQ(listed.written, onDisk) << result.out.toStdString();
        QStringList unwritten;
        for (const QString& path : listed.unwritten)
            unwritten.append(path.mid(root.size()));
        EXPECT_EQ(unwritten, c.failed) << result.out.toStdString();
        QStringList both;
        for (const QString& path : listed.written + listed.unwritten)
            both.append(path.mid(root.size()));
        both.sort();
        EXPECT_EQ(both, every);
        EXPECT_TRUE(result.said().endsWith(QStringLiteral("One or more errors occurred during the build.\n")))
            << result.said().toStdString();
    }
}

TEST_F(BuildCommandLineTest, AWarmBuildEncodesNothingUnchangedAndOnlyARewrittenFile)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // Each file of a folder with its modification time (ns) and bytes: a file written again,
    // even with the same bytes, shows a new time.
    const auto filesIn = [&](const QString& relative, const QStringList& filters) {
        QMap<QString, QPair<qint64, QByteArray>> files;
        const QDir dir(QDir(folder.path()).filePath(relative));
        for (const QFileInfo& info : dir.entryInfoList(filters, QDir::Files)) {
            struct stat st {};
            EXPECT_EQ(stat(info.filePath().toLocal8Bit().constData(), &st), 0);
            files.insert(info.fileName(),
                { qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, fileBytes(info.filePath()) });
        }
        return files;
    };
    const auto banks = [&] { return filesIn(QStringLiteral("Build/Desktop"), { QStringLiteral("*.bank") }); };
    const auto cache = [&] { return filesIn(QStringLiteral(".cache/vqzcache/Desktop"), {}); };
    ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
    const auto cold = banks();
    const auto coldCache = cache();
    // One encoded entry per sub-sound: every audio file the banks play (the programmer
    // instrument's placeholder is none of them).
    ASSERT_EQ(coldCache.size(), 18);

    // Nothing changed: no bank file and no entry of the cache is written again.
    ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
    EXPECT_EQ(banks(), cold);
    EXPECT_EQ(cache(), coldCache);

    // The beep is rewritten at half its level: it alone is encoded again, and only the banks that
    // play it change: its own and the music bank, whose stinger nests the beep event.
    const QString beep = QDir(folder.path()).filePath(QStringLiteral("Assets/SFX/Beep.wav"));
    QByteArray wav = fileBytes(beep);
    const int data = wav.indexOf("data");
    ASSERT_GT(data, 0);
    for (int at = data + 8; at + 1 < wav.size(); at += 2) {
        const qint16 sample = qint16(quint16(quint8(wav.at(at))) | quint16(quint8(wav.at(at + 1))) << 8);
        const qint16 half = qint16(sample / 2);
        wav[at] = char(quint16(half) & 0xff);
        wav[at + 1] = char(quint16(half) >> 8);
    }
    {
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(wav), wav.size());
    }
    ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
    const auto warm = banks();
    ASSERT_EQ(warm.keys(), cold.keys());
    for (const QString& name : cold.keys()) {
        const bool changed = name == QStringLiteral("SFX.bank") || name == QStringLiteral("Music.bank");
        EXPECT_EQ(warm.value(name).second != cold.value(name).second, changed) << name.toStdString();
        EXPECT_EQ(warm.value(name).first != cold.value(name).first, changed)
            << name.toStdString() << ": only the changed bank is written";
    }
    const auto warmCache = cache();
    ASSERT_EQ(warmCache.keys(), coldCache.keys());
    int rewritten = 0;
    for (const QString& name : coldCache.keys()) {
        if (warmCache.value(name) != coldCache.value(name))
            ++rewritten;
    }
    EXPECT_EQ(rewritten, 1) << "only the beep is encoded again";
}

TEST_F(BuildCommandLineTest, ABuildOfChosenBanksEncodesOnlyTheirSoundsAndABrokenFileOfAnotherBankChangesNothing)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // The theme, played only by the music bank, is no sound file any more.
    {
        QFile theme(QDir(folder.path()).filePath(QStringLiteral("Assets/Music/Theme.wav")));
        ASSERT_TRUE(theme.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(theme.write("not a sound"), 0);
    }
    const Result result = runCli({ QStringLiteral("-build"), QStringLiteral("-banks"), QStringLiteral("SFX"), project });
    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
    EXPECT_TRUE(result.said().endsWith(QStringLiteral("Build completed successfully.\n"))) << result.said().toStdString();
    EXPECT_FALSE(result.said().contains(QStringLiteral("Error"))) << result.said().toStdString();
    // One encoded entry for each of the twelve audio files the effects bank plays.
    const QDir cache(QDir(folder.path()).filePath(QStringLiteral(".cache/vqzcache/Desktop")));
    EXPECT_EQ(cache.entryList(QDir::Files).size(), 12) << cache.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QDir built(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop")));
    EXPECT_TRUE(built.exists(QStringLiteral("SFX.bank")));
    EXPECT_FALSE(built.exists(QStringLiteral("Music.bank")));

    // Built with the music bank, the broken file is the build's error as ever.
    const Result all = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(all.exitCode, 1) << all.said().toStdString();
    EXPECT_TRUE(all.said().contains(QStringLiteral("Build Error: Failed to encode bank \"Music\"")))
        << all.said().toStdString();
    // The effects bank's twelve files and the ambience's four keep or get their entries. The music
    // bank's files are encoded side by side, so its arrangement may be done before the broken theme
    // stops the bank; the broken file itself never gets one.
    const int entries = cache.entryList(QDir::Files).size();
    EXPECT_GE(entries, 12 + 4);
    EXPECT_LE(entries, 12 + 4 + 1);
}

TEST_F(BuildCommandLineTest, APluginEffectBuildsWhileItsLibraryIsLoadedAndIsListedWhenMissingOrChanged)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // The beep's event runs the example's gain plug-in on its master track; the effects bank holds
    // it, and the music bank too, nested in the stinger. Its library lies in the project's own
    // plug-in folder.
    const QString library = QDir(folder.path()).filePath(QStringLiteral("Plugins/libzevo_test_plugins_7.so"));
    const QString testLibrary = QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES) + QStringLiteral("/libzevo_test_plugins_7.so");
    ASSERT_TRUE(QFileInfo::exists(library));
    const QString record = [&] {
        for (const QString& file : QDir(QDir(folder.path()).filePath(QStringLiteral("Metadata/Event"))).entryList(QDir::Files)) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("Metadata/Event/") + file);
            QFile in(path);
            if (in.open(QIODevice::ReadOnly) && in.readAll().contains("Zevo Test Gain"))
                return path;
        }
        return QString();
    }();
    ASSERT_FALSE(record.isEmpty());

    const Result built = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
    EXPECT_EQ(built.exitCode, 0) << built.said().toStdString();
    EXPECT_TRUE(built.out.contains(QStringLiteral("Build Status: Building \"SFX\" for Desktop...\n"
                                                  "Wrote 6 bank files to \"%1\":\n")
                                       .arg(QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath(QStringLiteral("Build/Desktop"))))))
        << built.out.toStdString();
    EXPECT_TRUE(built.out.endsWith(QStringLiteral("\n    SFX.bank\nBuild completed successfully.\n")))
        << built.out.toStdString();
    EXPECT_FALSE(built.said().contains(QStringLiteral("Error"))) << built.said().toStdString();

    const struct
    {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        { "the library is not in the plug-in folder", [&] { return QFile::remove(library); } },
        { "the placed effect's parameters no longer match the plug-in",
            [&] {
                return QFile::copy(testLibrary, library)
                    && editFile(record, QRegularExpression(QStringLiteral("<value>Mix</value>")),
                        QStringLiteral("<value>Wet</value>"));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.change());
        const Result result = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
        EXPECT_EQ(result.exitCode, 1);
        // Every bank is written, with the plug-in left out: the run lists them all and none as not written.
        EXPECT_TRUE(result.out.contains(QStringLiteral("Build Status: Building \"SFX\" for Desktop...\n"
                                                       "Wrote 6 bank files to \"%1\":\n")
                                           .arg(QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath(QStringLiteral("Build/Desktop"))))))
            << result.out.toStdString();
        EXPECT_TRUE(result.out.endsWith(QStringLiteral("\n    SFX.bank\n"))) << result.out.toStdString();
        EXPECT_TRUE(result.err.endsWith(QStringLiteral(
            "Build Error: Some plug-ins used within the built banks are invalid; the details follow below.\n"
            "Build Error: The following plug-ins referenced in the bank 'Music' are missing from the plug-ins folder or "
            "are not compatible with their placed instances, and will be ignored:\n"
            "    Zevo Test Gain, which is referenced by:\n"
            "        event:/SFX/Beep\n"
            "\n"
            "The following plug-ins referenced in the bank 'SFX' are missing from the plug-ins folder or "
            "are not compatible with their placed instances, and will be ignored:\n"
            "    Zevo Test Gain, which is referenced by:\n"
            "        event:/SFX/Beep\n"
            "One or more errors occurred during the build.\n")))
            << result.said().toStdString();
    }
}

TEST_F(BuildCommandLineTest, APluginSoundWhoseLibraryIsMissingFailsItsBankAndIsListedLikeAPluginEffect)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // The drone's event plays the example's generator plug-in as its instrument; the effects bank holds it.
    // Without its library the runtime has no instrument for it: the bank is not built on any platform, each
    // failure names its platform, and the plug-in is listed as the plug-in warnings list a missing effect's,
    // without saying it is ignored (the bank is not built without it).
    const QString library = QDir(folder.path()).filePath(QStringLiteral("Plugins/libzevo_test_plugins_10.so"));
    ASSERT_TRUE(QFile::remove(library));
    const Result result = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(result.exitCode, 1);
    for (const char* platform : { "Desktop", "Mobile" }) {
        SCOPED_TRACE(platform);
        EXPECT_TRUE(result.out.contains(QStringLiteral("Build Status: Building \"SFX\" for %1...\n")
                                            .arg(QString::fromLatin1(platform))))
            << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral(
            "Build Error: Failed to build bank \"SFX\" for %1: the runtime cannot hold these of its objects in this "
            "build: event:/SFX/Drone.\n"
            "Build Error: The following plug-ins referenced in the bank 'SFX' are missing from the plug-ins folder or "
            "are not compatible with their placed instances:\n"
            "    Zevo Test Tone, which is referenced by:\n"
            "        event:/SFX/Drone\n").arg(QString::fromLatin1(platform))))
            << result.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(
            QDir(folder.path()).filePath(QStringLiteral("Build/%1/SFX.bank").arg(QString::fromLatin1(platform)))));
    }
    EXPECT_FALSE(result.said().contains(QStringLiteral("will be ignored"))) << result.said().toStdString();
    EXPECT_TRUE(result.said().endsWith(QStringLiteral("One or more errors occurred during the build.\n")))
        << result.said().toStdString();
}

TEST_F(BuildCommandLineTest, APlatformSubFolderOutsideTheBuiltBanksFolderIsRefusedAndNothingIsMadeThere)
{
    // "/tmp/x" lies in the shared temporary folder, where another program may have made it: a run
    // must leave it as it was.
    const auto tmpX = [] {
        return QFileInfo::exists(QStringLiteral("/tmp/x")) ? folderContents(QStringLiteral("/tmp/x")).keys()
                                                           : QStringList{ QStringLiteral("(absent)") };
    };
    const QStringList tmpXBefore = tmpX();
    const struct
    {
        const char* subFolder;
        bool valid;
    } cases[] = { { "../x", false }, { "/tmp/x", false }, { "a/../../x", false }, { "Desktop/Low", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subFolder);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_TRUE(editFile(QDir(folder.path()).filePath(QStringLiteral("Metadata/Workspace.xml")),
            QRegularExpression(QStringLiteral("(name=\"subDirectory\">\\s*<value>)Desktop<")),
            QStringLiteral("\\1%1<").arg(QString::fromLatin1(c.subFolder))));
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        const Result result = runCli({ QStringLiteral("-build"), project });
        const QMap<QString, QByteArray> after = folderContents(folder.path());
        EXPECT_EQ(tmpX(), tmpXBefore);
        // What the run added besides the tool's own state of the project (user settings, caches and the
        // objects a first opening completes).
        QStringList added;
        for (const QString& path : after.keys()) {
            if (!before.contains(path) && !path.startsWith(QStringLiteral(".user"))
                && !path.startsWith(QStringLiteral(".cache")) && !path.startsWith(QStringLiteral("Metadata/")))
                added.append(path);
        }
        // Every earlier file keeps its bytes.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        if (c.valid) {
            EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
            QStringList expected { QStringLiteral("Build"), QStringLiteral("Build/Desktop"), QStringLiteral("Build/Desktop/Low") };
            for (const QString& platform : { QStringLiteral("Desktop/Low"), QStringLiteral("Mobile") }) {
                if (platform == QStringLiteral("Mobile"))
                    expected.append(QStringLiteral("Build/Mobile"));
                for (const char* bank : { "Ambience", "Dialogue", "Master Bank", "Master Bank.strings", "Music", "SFX" })
                    expected.append(QStringLiteral("Build/%1/%2.bank").arg(platform, QString::fromLatin1(bank)));
            }
            EXPECT_EQ(added.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.said().endsWith(
                QStringLiteral("Build Error: The output sub-folder \"%1\" of platform \"Desktop\" is not inside the "
                               "built banks folder \"%2/Build\".\n"
                               "One or more errors occurred during the build.\n")
                    .arg(QString::fromLatin1(c.subFolder), QDir(folder.path()).canonicalPath())))
                << result.said().toStdString();
            // The built-banks folder itself is made, as for every build; nothing in it or beside it.
            EXPECT_EQ(added.join(QLatin1Char('|')).toStdString(), "Build");
        }
    }
}

TEST_F(BuildCommandLineTest, AnEventFileThatDoesNotDecodeFailsTheBuildAndTheValidationNamingTheFile)
{
    const struct
    {
        const char* what;
        // The bytes of the beep's event file that are kept.
        int keep;
        const char* message;
    } files[] = {
        // The parser stops at the end of what is left, on its last line (%2).
        { "cut short", 500, "Error: The file %1 is either corrupted or not an Zevo Sarnel file: line %2: " },
        { "empty", 0, "Error: The file %1 is empty.\n" },
    };
    const struct
    {
        const char* option;
        const char* success;
    } runs[] = { { "-build", "Build completed successfully." }, { "-diagnostic", "Project validation completed successfully." } };
    for (const auto& f : files) {
        for (const auto& r : runs) {
            SCOPED_TRACE(std::string(f.what) + " " + r.option);
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString event = QDir(folder.path()).filePath(QStringLiteral("Metadata/Event/%1.xml")
                    .arg(objectFileId(folder.path(), QStringLiteral("Event"), QStringLiteral("<value>Beep</value>"))));
            ASSERT_TRUE(QFile::resize(event, f.keep));
            const Result result = runCli({ QString::fromLatin1(r.option), project });
            EXPECT_EQ(result.exitCode, 1);
            const QString path = QFileInfo(event).absoluteFilePath();
            QFile kept(event);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            const int lastLine = int(kept.readAll().count('\n')) + 1;
            QString message = QString::fromLatin1(f.message).arg(path);
            if (message.contains(QLatin1String("%2")))
                message = message.arg(lastLine);
            EXPECT_TRUE(result.said().contains(message)) << result.said().toStdString();
            EXPECT_TRUE(result.said().endsWith(
                QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n%1\n").arg(path)))
                << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QString::fromLatin1(r.success))) << result.said().toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
        }
    }
}

// A build on a full disk: a real file system of its own (a small tmpfs, which needs the right to mount
// one), filled up after a first build. Every bank file stays as it was, the failure names the file and
// the system's reason, and the run fails.
TEST_F(BuildCommandLineTest, ABuildOnAFullDiskKeepsEveryEarlierBankAndNamesTheFailure)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess mount;
    mount.start(QStringLiteral("mount"),
        { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=48m"),
            QStringLiteral("tmpfs"), mountPoint.path() });
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (it needs root): "
                     << QString::fromUtf8(mount.readAllStandardError()).toStdString();
    struct Unmount {
        QString path;
        // Detached even while a file of it is held open, so that the mount point's folder goes with the test.
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), { QStringLiteral("--lazy"), path }); }
    } unmount { mountPoint.path() };

    const QString root = QDir(mountPoint.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), root));
    QString error;
    ASSERT_TRUE(placeExamplePlugins(root, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
        << error.toStdString();
    const QString project = exampleProjectFile(root);
    const Result first = runCli({ QStringLiteral("-build"), project });
    ASSERT_EQ(first.exitCode, 0) << first.said().toStdString();
    const QString built = QDir(root).filePath(QStringLiteral("Build"));
    const auto banks = [&] {
        QMap<QString, QByteArray> files;
        QDirIterator it(built, { QStringLiteral("*.bank") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(built).relativeFilePath(path), fileBytes(path));
        }
        return files;
    };
    const QMap<QString, QByteArray> before = banks();
    ASSERT_GE(before.size(), 4);

    // Every block taken.
    {
        QFile filler(QDir(mountPoint.path()).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1 << 16, 'x');
        while (filler.write(block) > 0) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) > 0) {
        }
    }
    for (const QStringList& arguments : { QStringList { QStringLiteral("-build"), QStringLiteral("-banks"),
                                              QStringLiteral("Master Bank"), project },
             QStringList { QStringLiteral("-build"), project } }) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = runCli(arguments);
        EXPECT_NE(result.exitCode, 0) << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("Build completed successfully."))) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("No space left on device"))) << result.said().toStdString();
        // The bank and the reason, then the file.
        static const QRegularExpression named(
            QStringLiteral("Failed to write bank \"[^\"]+\": No space left on device\n[^\n]*%1/[^\n]+[.]bank\n")
                .arg(QRegularExpression::escape(built)));
        EXPECT_TRUE(named.match(result.said()).hasMatch()) << result.said().toStdString();
        EXPECT_EQ(banks(), before);
    }
}

// An object file gone (a partial checkout, a bad merge) or a folder in its place: the run names it and
// fails, and the banks built before stay, whether of the bank whose file went or of others.
TEST_F(BuildCommandLineTest, AMissingObjectFileOrAFolderInItsPlaceIsNamedAndFailsAndNoBankIsDeleted)
{
    const QString sfxBank = QStringLiteral("Metadata/Bank/{9e511b8b-e2ec-5330-86ee-5b0753c1b0bf}.xml");
    const QString event = QStringLiteral("Metadata/Event/{067b7404-3a21-5b53-a3ff-b669867817c8}.xml");
    const struct
    {
        const char* what;
        QString file;
        bool folder;
    } cases[] = {
        { "bank file deleted", sfxBank, false },
        { "bank file replaced by a folder", sfxBank, true },
        { "event file replaced by a folder", event, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
        const QDir built(QDir(folder.path()).filePath(QStringLiteral("Build")));
        QMap<QString, QByteArray> before;
        QDirIterator banks(built.path(), { QStringLiteral("*.bank") }, QDir::Files, QDirIterator::Subdirectories);
        while (banks.hasNext()) {
            const QString path = banks.next();
            before.insert(path, fileBytes(path));
        }
        ASSERT_TRUE(before.contains(built.filePath(QStringLiteral("Desktop/SFX.bank"))));
        const QString path = QDir(folder.path()).filePath(c.file);
        ASSERT_TRUE(QFile::remove(path));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        for (const QString& command : { QStringLiteral("-diagnostic"), QStringLiteral("-build") }) {
            SCOPED_TRACE(command.toStdString());
            const Result result = runCli({ command, project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(QStringLiteral("The project is incomplete"))) << result.said().toStdString();
            const QString named = c.folder ? path + QStringLiteral(" (a folder where an object file should be)")
                                           : QStringLiteral("{9e511b8b-e2ec-5330-86ee-5b0753c1b0bf}");
            EXPECT_TRUE(result.said().contains(named)) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("successfully"))) << result.said().toStdString();
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                EXPECT_EQ(fileBytes(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

// A build machine keeps the audio apart from the project: -shared-audio-source-dir builds the banks from
// that folder, exactly as if its files were the project's own assets.
TEST_F(BuildCommandLineTest, ASharedAudioSourceFolderIsWhatTheBanksAreBuiltFrom)
{
    // Every WAV of a copy of the assets at half its level.
    const auto halveEveryWav = [](const QString& folder) {
        int halved = 0;
        QDirIterator it(folder, { QStringLiteral("*.wav") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray wav = fileBytes(path);
            const int data = wav.indexOf("data");
            if (data < 0)
                continue;
            for (int at = data + 8; at + 1 < wav.size(); at += 2) {
                const qint16 sample = qint16(quint16(quint8(wav.at(at))) | quint16(quint8(wav.at(at + 1))) << 8);
                const qint16 half = qint16(sample / 2);
                wav[at] = char(quint16(half) & 0xff);
                wav[at + 1] = char(quint16(half) >> 8);
            }
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(wav) == wav.size())
                ++halved;
        }
        return halved;
    };
    const auto banksOf = [](const QString& root) {
        QMap<QString, QByteArray> files;
        const QDir built(QDir(root).filePath(QStringLiteral("Build")));
        QDirIterator it(built.path(), { QStringLiteral("*.bank") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(built.relativeFilePath(path), fileBytes(path));
        }
        return files;
    };

    QTemporaryDir own;
    const QString ownProject = copyExample(own);
    ASSERT_EQ(runCli({ QStringLiteral("-build"), ownProject }).exitCode, 0);
    const QMap<QString, QByteArray> fromOwnAssets = banksOf(own.path());

    // The same project whose own assets are the quieter ones.
    QTemporaryDir quiet;
    const QString quietProject = copyExample(quiet);
    ASSERT_GT(halveEveryWav(QDir(quiet.path()).filePath(QStringLiteral("Assets"))), 10);
    ASSERT_EQ(runCli({ QStringLiteral("-build"), quietProject }).exitCode, 0);
    const QMap<QString, QByteArray> fromQuietAssets = banksOf(quiet.path());
    ASSERT_NE(fromQuietAssets, fromOwnAssets);

    // The quieter files in a folder of their own, given to a build of the unchanged project.
    QTemporaryDir shared;
    ASSERT_TRUE(copyFolder(QDir(quiet.path()).filePath(QStringLiteral("Assets")), shared.path()));
    QTemporaryDir build;
    const QString project = copyExample(build);
    const Result result
        = runCli({ QStringLiteral("-build"), QStringLiteral("-shared-audio-source-dir"), shared.path(), project });
    ASSERT_EQ(result.exitCode, 0) << result.said().toStdString();
    EXPECT_EQ(banksOf(build.path()), fromQuietAssets);
}

// A sound file cut short (its data chunk claims more than the file holds) is built from what it holds,
// with a warning that names it; the validation warns the same.
TEST_F(BuildCommandLineTest, ASoundFileCutShortIsBuiltWithAWarningThatNamesIt)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString beep = QDir(folder.path()).filePath(QStringLiteral("Assets/SFX/Beep.wav"));
    const QByteArray whole = fileBytes(beep);
    const int data = whole.indexOf("data");
    ASSERT_GT(data, 0);
    const qint64 claimed = qFromLittleEndian<quint32>(whole.constData() + data + 4);
    const int kept = data + 8 + int(claimed / 2);
    {
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(whole.left(kept)), kept);
    }
    // The validation names it as the build does, with the same reason; neither fails over it.
    for (const char* option : { "-build", "-diagnostic" }) {
        SCOPED_TRACE(option);
        const Result result = runCli({ QString::fromLatin1(option), project });
        EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("Warning: The audio file \"%1\" is cut short: its data chunk "
                                                       "claims %2 bytes, the file holds %3 of them.")
                                            .arg(beep)
                                            .arg(claimed)
                                            .arg(claimed / 2)))
            << result.said().toStdString();
        // Once, though two banks play it.
        EXPECT_EQ(result.said().count(QStringLiteral("is cut short")), 1) << result.said().toStdString();
    }

    // The whole file again: no warning.
    {
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(whole), whole.size());
    }
    const Result again = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(again.exitCode, 0) << again.said().toStdString();
    EXPECT_FALSE(again.said().contains(QStringLiteral("cut short"))) << again.said().toStdString();
}

// A cache that cannot be written (a read-only file system under ".cache"; a bind mount, which needs the
// right to mount) fails the build with that reason and the folder or file, not as a fault to report to
// the maker nor as a broken source file; the banks built before stay.
TEST_F(BuildCommandLineTest, AReadOnlyCacheFailsTheBuildWithItsReason)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString cache = QDir(folder.path()).filePath(QStringLiteral(".cache"));
    const auto readOnly = [&](bool on) {
        if (on) {
            return QProcess::execute(QStringLiteral("mount"), { QStringLiteral("--bind"), cache, cache }) == 0
                && QProcess::execute(QStringLiteral("mount"),
                       { QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), cache })
                == 0;
        }
        return QProcess::execute(QStringLiteral("umount"), { cache }) == 0;
    };
    ASSERT_TRUE(QDir().mkpath(cache));
    if (!readOnly(true))
        GTEST_SKIP() << "no read-only bind mount can be made here (it needs root)";
    struct Remount {
        std::function<bool(bool)> set;
        ~Remount() { set(false); }
    } remount { readOnly };

    // A cold build: the encoder's cache folder cannot be made.
    const Result cold = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(cold.exitCode, 1) << cold.said().toStdString();
    EXPECT_TRUE(cold.said().contains(QStringLiteral("the encoding cache folder \"%1/vqzcache/Desktop\" cannot be used")
                                      .arg(cache)))
        << cold.said().toStdString();
    EXPECT_FALSE(cold.said().contains(QStringLiteral("support"))) << cold.said().toStdString();
    EXPECT_FALSE(cold.said().contains(QStringLiteral("locked"))) << cold.said().toStdString();

    // A warm build whose rewritten source must be encoded again.
    ASSERT_TRUE(readOnly(false));
    ASSERT_EQ(runCli({ QStringLiteral("-build"), project }).exitCode, 0);
    const QString sfx = QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"));
    const QByteArray built = fileBytes(sfx);
    ASSERT_TRUE(readOnly(true));
    const QString beep = QDir(folder.path()).filePath(QStringLiteral("Assets/SFX/Beep.wav"));
    QByteArray wav = fileBytes(beep);
    wav[wav.size() - 2] = char(wav.at(wav.size() - 2) ^ 0x40);
    {
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(wav), wav.size());
    }
    const Result warm = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(warm.exitCode, 1) << warm.said().toStdString();
    EXPECT_TRUE(warm.said().contains(QStringLiteral("Cannot write cache file '%1/vqzcache/Desktop/").arg(cache)))
        << warm.said().toStdString();
    EXPECT_TRUE(warm.said().contains(QStringLiteral("Read-only file system"))) << warm.said().toStdString();
    EXPECT_FALSE(warm.said().contains(QStringLiteral("support"))) << warm.said().toStdString();
    EXPECT_FALSE(warm.said().contains(QStringLiteral("locked"))) << warm.said().toStdString();
    EXPECT_EQ(fileBytes(sfx), built);
}

// A platform copied and not given a sub-folder of its own would write its banks over another's: validation
// and the build refuse it, naming both platforms and the folder, and write nothing. The same folder may be
// named in another letter case or another spelling of its path.
TEST_F(BuildCommandLineTest, PlatformsThatShareAnOutputFolderAreRefusedByValidationAndTheBuild)
{
    for (const char* folder : { "Desktop", "desktop", "./Desktop/" }) {
        SCOPED_TRACE(folder);
        QTemporaryDir copy;
        const QString project = copyExample(copy);
        const QString workspace = QDir(copy.path()).filePath(QStringLiteral("Metadata/Workspace.xml"));
        ASSERT_TRUE(editFile(workspace,
            QRegularExpression(QStringLiteral("(<property name=\"subDirectory\">\\s*<value>)Mobile(</value>)")),
            QStringLiteral("\\1%1\\2").arg(QString::fromLatin1(folder))));
        const QString built = QDir(copy.path()).filePath(QStringLiteral("Build"));
        const QMap<QString, QByteArray> before = folderContents(built);
        const QString expected = QStringLiteral("The platforms \"Desktop\" and \"Mobile\" have one output folder \"%1\"")
                                     .arg(QDir(copy.path()).filePath(QStringLiteral("Build/Desktop")));
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(option);
            const Result result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(expected, Qt::CaseInsensitive)) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("Build completed successfully"))) << result.said().toStdString();
        }
        EXPECT_EQ(folderContents(built), before) << "no bank is written";
    }
}

// A folder setting that names an environment variable which is not set is an error naming the variable, for the
// build, the validation and the GUID export alike, and nothing is made where the folder would lie with the
// variable taken as empty (at the file system's root).
TEST_F(BuildCommandLineTest, AFolderSettingNamingAnUnsetVariableIsAnErrorNamingItAndNothingIsMadeAtTheRoot)
{
    EnvironmentScope environment;
    environment.unset("ZEVO_TEST_NIGHT_OUT");
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct
    {
        const char* what;
        const char* property;
        QString setting;
        QString named;
    } cases[] = {
        { "the build output folder", "sarnel.project.workspace.builtBanksOutputDirectory",
            QStringLiteral("$ZEVO_TEST_NIGHT_OUT/Banks-%1").arg(unique), QStringLiteral("build output folder") },
        { "the asset folder", "sarnel.project.workspace.masterAssetFolder.assetDirectory",
            QStringLiteral("%ZEVO_TEST_NIGHT_OUT%/Sounds-%1").arg(unique), QStringLiteral("asset folder") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString script = QDir(folder.path()).filePath(QStringLiteral("set.js"));
        {
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("%1 = '%2'; console.log('saved: ' + sarnel.project.save());\n")
                           .arg(QLatin1String(c.property), c.setting)
                           .toUtf8());
        }
        const Result set = runCli({ QStringLiteral("-script"), script, project });
        ASSERT_TRUE(set.said().contains(QStringLiteral("saved: true"))) << set.said().toStdString();
        const QString line = QStringLiteral("The %1 \"%2\" names the environment variable ZEVO_TEST_NIGHT_OUT, which is not set.")
                                 .arg(c.named, c.setting);
        for (const QStringList& arguments : { QStringList { QStringLiteral("-build"), project },
                 QStringList { QStringLiteral("-diagnostic"), project },
                 QStringList { QStringLiteral("-diagnostic"), QStringLiteral("-export-guids"), project } }) {
            SCOPED_TRACE(arguments.first().toStdString());
            const Result result = runCli(arguments);
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(line)) << result.said().toStdString();
        }
        for (const QString& root : { QStringLiteral("/Banks-%1").arg(unique), QStringLiteral("/Sounds-%1").arg(unique) })
            EXPECT_FALSE(QFileInfo::exists(root)) << root.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
    }
}

// A project on a read-only mount is built into a folder elsewhere, its encoding cache in the per-user folder, and
// the project stays as it was.
TEST_F(BuildCommandLineTest, AProjectThatCannotBeWrittenIsBuiltIntoAFolderElsewhere)
{
    QTemporaryDir folder;
    QTemporaryDir output;
    const QString project = copyExample(folder);
    EnvironmentScope environment;
    environment.set("ZEVO_TEST_NIGHT_OUT", output.path().toUtf8());
    const QString script = QDir(output.path()).filePath(QStringLiteral("set.js"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("sarnel.project.workspace.builtBanksOutputDirectory = '$ZEVO_TEST_NIGHT_OUT/Banks';"
                   "console.log('saved: ' + sarnel.project.save());\n");
    }
    const Result set = runCli({ QStringLiteral("-script"), script, project });
    ASSERT_TRUE(set.said().contains(QStringLiteral("saved: true"))) << set.said().toStdString();
    ASSERT_TRUE(QFile::remove(script));
    QDir(QDir(folder.path()).filePath(QStringLiteral(".cache"))).removeRecursively();
    const QMap<QString, QByteArray> before = folderContents(folder.path());
    if (QProcess::execute(QStringLiteral("mount"), { QStringLiteral("--bind"), folder.path(), folder.path() }) != 0)
        GTEST_SKIP() << "no read-only bind mount can be made here (it needs root)";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), { path }); }
    } unmount { folder.path() };
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), { QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder.path() }), 0);
    ASSERT_FALSE(QFile(QDir(folder.path()).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly)) << "the mount can be written";

    const Result built = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(built.exitCode, 0) << built.said().toStdString();
    EXPECT_TRUE(built.said().contains(QStringLiteral("Build completed successfully."))) << built.said().toStdString();
    const QDir banks(QDir(output.path()).filePath(QStringLiteral("Banks/Desktop")));
    for (const char* bank : { "Ambience", "Dialogue", "Master Bank", "Master Bank.strings", "Music", "SFX" })
        EXPECT_GT(QFileInfo(banks.filePath(QStringLiteral("%1.bank").arg(QLatin1String(bank)))).size(), 0) << bank;
    EXPECT_TRUE(QDir(QDir(userData.path()).filePath(QStringLiteral("Zevo Sarnel/EncodingCache"))).exists());
    EXPECT_EQ(folderContents(folder.path()), before);
}
