// Every refusal of the build has its twin in the validation. The refusals are listed from the build's own source
// (each statement of its refusal check that adds a line), each is made on a copy of the example, and both the
// build and the validation must fail on it, the validation with its text. A refusal added to the check without a
// case here fails the test.
#include "ExampleCommandLineTest.h"
#include "ExampleValues.h"
#include "TreeCycleEdits.h"
#include "WaveHeaderEdits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace tree_cycles;

namespace {

class BuildRefusalTwinCommandLineTest : public ExampleCommandLineTest
{
};

QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool replaceIn(const QString& path, const QString& from, const QString& to)
{
    QString text = textOf(path);
    if (!text.contains(from))
        return false;
    text.replace(text.indexOf(from), from.size(), to);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// The statements of the build's refusal check that add a refusal, each with the line before it (which tells
// the loops that call one helper apart), blanks collapsed; the helpers the check defines for itself left out.
QStringList refusalStatements(const QString& source)
{
    const int start = source.indexOf(QLatin1String("QStringList BankBuilder::refusals() const"));
    const int end = source.indexOf(QLatin1String("\n}\n"), start);
    if (start < 0 || end < 0)
        return {};
    QString body = source.mid(start, end - start);
    body.remove(QRegularExpression(QStringLiteral("const auto \\w+ = \\[[^\\]]*\\]\\([^)]*\\) \\{.*?\\n    \\};"),
        QRegularExpression::DotMatchesEverythingOption));
    QStringList statements;
    QString previous;
    for (QString line : body.split(QLatin1Char('\n'))) {
        line = line.simplified();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("lines.append(")) || line.startsWith(QLatin1String("refuse("))
            || line.startsWith(QLatin1String("tooLong(")))
            statements.append(previous + QStringLiteral(" | ") + line);
        previous = line;
    }
    return statements;
}

struct Twin
{
    // Makes the refusal on the copy of the example in the folder; false when the example lacks what it edits.
    std::function<bool(const QString&)> make;
    // What the validation says of it.
    QString validation;
    // What the build prints of it, when not the longest stretch of the report's own text.
    QString printed = QString();
};

// The texts of the reports the build makes while it builds (its own source's: the first text of each
// reportError or reportErrorAndWait and of each message one is made of), as the source writes them.
QStringList buildTimeRefusals(const QString& source)
{
    static const QRegularExpression report(
        QStringLiteral("(?:reportError(?:AndWait)?\\(|message \\+?= )tr\\(((?:\\s*\"(?:[^\"\\\\]|\\\\.)*\")+)"));
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList texts;
    QRegularExpressionMatchIterator reports = report.globalMatch(source);
    while (reports.hasNext()) {
        QString text;
        QRegularExpressionMatchIterator pieces = literal.globalMatch(reports.next().captured(1));
        while (pieces.hasNext())
            text += pieces.next().captured(1);
        texts.append(text);
    }
    return texts;
}

// The longest stretch of the report's text between its arguments, as it is printed: what its output shows.
QString shownPart(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\n"), QLatin1String("\n"));
    QString longest;
    for (const QString& part : shown.split(QRegularExpression(QStringLiteral("%\\d"))))
        longest = part.size() > longest.size() ? part : longest;
    return longest;
}

// Moves the example's audio file (relative to Assets) `depth` folders of `width` characters down, and its
// audio file object's path with it.
bool moveAudioDeeper(const QString& folder, const QString& file, int depth, int width)
{
    QString relative = QFileInfo(file).path();
    for (int i = 0; i < depth; ++i)
        relative += QLatin1Char('/') + QString(width, QLatin1Char(char('a' + i)));
    const QDir assets(QDir(folder).filePath(QStringLiteral("Assets")));
    const QString moved = relative + QLatin1Char('/') + QFileInfo(file).fileName();
    if (!assets.mkpath(relative) || !QFile::rename(assets.filePath(file), assets.filePath(moved)))
        return false;
    const QDir objects(QDir(folder).filePath(QStringLiteral("Metadata/AudioFile")));
    for (const QString& name : objects.entryList({ QStringLiteral("*.xml") })) {
        if (replaceIn(objects.filePath(name), QStringLiteral("<value>%1</value>").arg(file), QStringLiteral("<value>%1</value>").arg(moved)))
            return true;
    }
    return false;
}

// Gives the project's workspace object a property value, as the first of its properties.
bool addWorkspaceProperty(const QString& folder, const QString& name, const QString& value)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Metadata/Workspace.xml"));
    QString text = textOf(path);
    const QRegularExpression object(QStringLiteral("<object class=\"Workspace\"[^>]*>\n"));
    const QRegularExpressionMatch found = object.match(text);
    if (!found.hasMatch())
        return false;
    text.insert(found.capturedEnd(), QStringLiteral("        <property name=\"%1\">\n            <value>%2</value>\n        </property>\n").arg(name, value));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

QString eventFile(const QString& folder, const char* name)
{
    return namedObjectFile(folder, QStringLiteral("Event"), QString::fromLatin1(name));
}

} // namespace

TEST_F(BuildRefusalTwinCommandLineTest, EveryRefusalOfTheBuildFailsTheValidation)
{
    const QString source = textOf(QDir(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH))
                                      .filePath(QStringLiteral("../../sarnel/src/BankBuilderChecks.cpp")));
    const QStringList statements = refusalStatements(source);
    ASSERT_GE(statements.size(), 8) << source.size();
    const QString longName(1100, QLatin1Char('L'));
    const std::map<QString, Twin> twins = {
        { QStringLiteral("for (const QString& problem : mWorkspace->folderSettingProblems()) | lines.append(tr(\"Build Error: %1\").arg(problem));"),
            { [](const QString& f) {
                 // The output folder below a variable no machine sets.
                 return addWorkspaceProperty(f, QStringLiteral("builtBanksOutputDirectory"), QStringLiteral("$ZEVO_TWIN_NEVER_SET_VARIABLE/Banks"));
             },
                QStringLiteral("names the environment variable ZEVO_TWIN_NEVER_SET_VARIABLE, which is not set.") } },
        { QStringLiteral("if (platformOutputFolder(platform, &error).isEmpty()) | lines.append(error);"),
            { [](const QString& f) {
                 return replaceIn(QDir(f).filePath(QStringLiteral("Metadata/Workspace.xml")),
                     QStringLiteral("<property name=\"subDirectory\">\n            <value>Desktop</value>"),
                     QStringLiteral("<property name=\"subDirectory\">\n            <value>../..</value>"));
             },
                QStringLiteral("The output sub-folder \"../..\" of platform \"Desktop\" is not inside the built banks folder") } },
        { QStringLiteral("for (const QString& text : Platform::sharedOutputFolders(platforms, QDir(mOutputDirectory))) | "
                         "lines.append(tr(\"Build Error: %1\").arg(text));"),
            { [](const QString& f) {
                 return replaceIn(QDir(f).filePath(QStringLiteral("Metadata/Workspace.xml")),
                     QStringLiteral("<property name=\"subDirectory\">\n            <value>Mobile</value>"),
                     QStringLiteral("<property name=\"subDirectory\">\n            <value>Desktop</value>"));
             },
                QStringLiteral("have one output folder") } },
        { QStringLiteral("if (!notFinite.isEmpty()) | lines.append(tr(\"Build Error: %1\").arg(valueErrorsText(notFinite)));"),
            { [](const QString& f) {
                 return replaceIn(eventFile(f, "Beep"), QStringLiteral("<value>-6</value>"), QStringLiteral("<value>nan</value>"));
             },
                QStringLiteral("These values of the project are not finite numbers, which no build takes:") } },
        { QStringLiteral("if (!broken.isEmpty()) | lines.append(tr(\"Build Error: %1\").arg(model_check::modelProblemsText(broken)));"),
            { [](const QString& f) {
                 // The event's folder made a bus: a link of another class than the model's.
                 const QDir groups(QDir(f).filePath(QStringLiteral("Metadata/Group")));
                 const QStringList files = groups.entryList({ QStringLiteral("*.xml") });
                 return !files.isEmpty()
                     && replaceIn(eventFile(f, "Beep"),
                         QStringLiteral("<relationship name=\"folder\">\n            <destination>{8e0062ad-f234-5abb-b5c3-9e9263da099b}"),
                         QStringLiteral("<relationship name=\"folder\">\n            <destination>") + QFileInfo(files.first()).completeBaseName());
             },
                QStringLiteral("These links of the project's object files break its model and were left out:") } },
        { QStringLiteral("if (!Bank::isPlainFileName(name)) { | lines.append(tr(\"Build Error: %1.\").arg(bankNameRefusal(name)));"),
            { [](const QString& f) {
                 for (const QString& file : QDir(QDir(f).filePath(QStringLiteral("Metadata/Bank"))).entryList({ QStringLiteral("*.xml") }))
                     if (replaceIn(QDir(f).filePath(QStringLiteral("Metadata/Bank/") + file), QStringLiteral("<value>Music</value>"),
                             QStringLiteral("<value>../Elsewhere</value>")))
                         return true;
                 return false;
             },
                QStringLiteral("Cannot build bank \"../Elsewhere\": its name is not a valid file name.") } },
        { QStringLiteral("for (const QString& reason : bankTextRefusals(bank)) | refuse(name, reason);"),
            { [longName](const QString& f) {
                 for (const QString& file : QDir(QDir(f).filePath(QStringLiteral("Metadata/Group"))).entryList({ QStringLiteral("*.xml") }))
                     if (replaceIn(QDir(f).filePath(QStringLiteral("Metadata/Group/") + file), QStringLiteral("<value>Music</value>"),
                             QStringLiteral("<value>%1</value>").arg(longName)))
                         return true;
                 return false;
             },
                QStringLiteral("These texts of banks are 1,024 bytes or longer, which no build takes:") } },
        { QStringLiteral("for (const QString& reason : eventTextRefusals(event)) | refuse(name, reason);"),
            { [longName](const QString& f) {
                 return replaceIn(eventFile(f, "Beep"), QStringLiteral("<value>Beep</value>"), QStringLiteral("<value>%1</value>").arg(longName));
             },
                QStringLiteral("These texts of events in banks are 1,024 bytes or longer, which no build takes:") } },
        { QStringLiteral("} | tooLong(name, asset->absoluteFilePath());"),
            { [](const QString& f) {
                 // Folders of 250 characters each, five deep: the audio file's path passes 1,024 bytes.
                 return moveAudioDeeper(f, QStringLiteral("Music/Theme.wav"), 5, 250);
             },
                QStringLiteral("These texts of events in banks are 1,024 bytes or longer, which no build takes:\nthe audio file of ") } },
        { QStringLiteral("if (!unbuildableAudio.isEmpty()) | lines.append(tr(\"Build Error: These audio files cannot be built into a sound:\\n%1\")"
                         ".arg(unbuildableAudio.join(QLatin1Char('\\n'))));"),
            { [](const QString& f) { return setWaveChannels(QDir(f).filePath(QStringLiteral("Assets/Music/Arrangement.wav")), 300); },
                QStringLiteral("Arrangement.wav (its header claims more channels than the 32 a sound may have)\n") } },
        { QStringLiteral("for (const QString& path : qAsConst(refusedAssets)) | lines.append(tr(\"Build Error: %1.\").arg(assetPathRefusal(path)));"),
            { [](const QString& f) {
                 // The file's folder a link to a place outside the assets folder.
                 const QString inside = QDir(f).filePath(QStringLiteral("Assets/Music"));
                 const QString outside = QDir(f).filePath(QStringLiteral("Music"));
                 return QFile::rename(inside, outside) && QFile::link(outside, inside);
             },
                QStringLiteral("The asset path \"Music/Theme.wav\" is not inside the assets folder.") } },
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        const auto twin = twins.find(statement);
        if (twin == twins.end()) {
            ADD_FAILURE() << "a refusal of the build without a case: " << statement.toStdString();
            continue;
        }
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_TRUE(twin->second.make(folder.path()));
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().left(3000).toStdString();
        EXPECT_TRUE(built.said().contains(QStringLiteral("Build Error: "))) << built.said().left(3000).toStdString();
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.said().left(3000).toStdString();
        EXPECT_TRUE(validated.said().contains(twin->second.validation)) << validated.said().left(3000).toStdString();
    }
    // Each case is one of the build's refusals.
    for (const auto& twin : twins)
        EXPECT_TRUE(statements.contains(twin.first)) << "a case of no refusal of the build: " << twin.first.toStdString();
}

// What the build refuses while it builds has its twin in the validation too. The reports are listed from the
// builder's and the encoder's sources: each is either made on a copy of the example (the build must print it,
// the validation fail with its twin), or named as the machine's (a disk, a temporary file, source control, the
// encoder library: no project file causes it, so no validation of the project can see it). A report added to
// the sources without either fails the test.
TEST_F(BuildRefusalTwinCommandLineTest, EveryRefusalRaisedWhileBuildingHasItsTwinOrIsTheMachines)
{
    const QDir sources(QDir(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH)).filePath(QStringLiteral("../../sarnel/src")));
    const QStringList texts = buildTimeRefusals(textOf(sources.filePath(QStringLiteral("BankBuilder.cpp"))))
        + buildTimeRefusals(textOf(sources.filePath(QStringLiteral("BankBuilderEncoder.cpp"))));
    ASSERT_GE(texts.size(), 20);
    const auto removeAudio = [](const QString& f, const QStringList& files) {
        for (const QString& file : files) {
            if (!QFile::remove(QDir(f).filePath(QStringLiteral("Assets/") + file)))
                return false;
        }
        return true;
    };
    const auto noPlugins = [](const QString& f) { return QDir(QDir(f).filePath(QStringLiteral("Plugins"))).removeRecursively(); };
    const QString pluginTwin = QStringLiteral("These plug-ins of events in banks are in no plug-in library that loaded");
    const std::map<QString, Twin> twins = {
        { QStringLiteral(R"(Failed to build bank \"%1\" for %2: these events play themselves through nested events:\n%3)"),
            { [](const QString& f) {
                 const QString stinger = eventFile(f, "Stinger");
                 return renest(stinger, idOfFile(stinger));
             },
                QStringLiteral("These events play themselves through nested events, which no build takes:\nevent:/Music/Stinger") } },
        { QStringLiteral(R"(Failed to build bank \"%1\" for %2: the runtime cannot hold these of its objects in this build: %3.)"),
            { noPlugins, pluginTwin } },
        // One library gone: the banks build without the effects it held, and say so.
        { QStringLiteral("Some plug-ins used within the built banks are invalid; the details follow below."),
            { [](const QString& f) {
                 return QFile::remove(QDir(f).filePath(QStringLiteral("Plugins/") + QString::fromLatin1(example::GainPluginLibrary)));
             },
                pluginTwin } },
        // A path longer than the engine opens (under the 1,024 bytes refused before the build).
        { QStringLiteral(R"(Failed to encode bank \"%1\": these audio files cannot be built into a sound:\n%2)"),
            { [](const QString& f) { return moveAudioDeeper(f, QStringLiteral("Music/Theme.wav"), 2, 120); },
                QStringLiteral("These audio files of the project are damaged: they cannot be read as audio:\n") } },
        { QStringLiteral(R"(Failed to encode bank \"%1\" due to an error in the source audio.)"),
            { [](const QString& f) {
                 // A header the engine opens over samples that end at once: no sound to decode.
                 QFile file(QDir(f).filePath(QStringLiteral("Assets/Music/Arrangement.wav")));
                 const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(44) : QByteArray();
                 file.close();
                 return head.size() == 44 && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == 44;
             },
                QStringLiteral("These audio files of the project are damaged: they cannot be read as audio:\n") } },
        { QStringLiteral(R"(Failed to encode bank \"%1\" due to missing file %2.)"),
            { [&](const QString& f) { return removeAudio(f, { QStringLiteral("Music/Arrangement.wav") }); },
                QStringLiteral("These audio files that the project's banks play are missing:\n") } },
        // The library's workers may stop at the first file missed: the build names both or one (the report above).
        { QStringLiteral(R"(Failed to encode bank \"%1\" due to missing files.\n)"),
            { [&](const QString& f) { return removeAudio(f, { QStringLiteral("Music/Arrangement.wav"), QStringLiteral("Music/Theme.wav") }); },
                QStringLiteral("These audio files that the project's banks play are missing:\n"), QStringLiteral("\" due to missing file") } },
    };
    // Each with what makes it: none of them comes of a project's files.
    const std::map<QString, const char*> machines = {
        { QStringLiteral(R"(Unable to build banks because the build output directory \"%1\" does not exist. Please check your Build preferences.)"),
            "the output folder could not be made (a project's own sub-folders are refused before the build)" },
        { QStringLiteral(R"(Failed to write bank \"%1\": %2)"), "the disk: a bank file's write failed, with the system's reason" },
        { QStringLiteral(R"(Failed to write bank \"%1\".)"), "the disk: a bank file's write failed" },
        { QStringLiteral(R"(Failed to build bank \"%1\" for %2.)"), "a failure of the runtime's writer that no report named" },
        { QStringLiteral("Failed to checkout %1. %2"), "source control" },
        { QStringLiteral("Failed to remove %1. %2"), "source control" },
        { QStringLiteral("Failed to add %1 to source control. %2"), "source control" },
        { QStringLiteral(R"(Failed to create the temporary file \"%1\": %2)"), "the temporary folder" },
        { QStringLiteral(R"(Failed to create the temporary file \"%1\".)"), "the temporary folder" },
        { QStringLiteral(R"(Failed to encode bank \"%1\": the encoding cache folder \"%2\" cannot be used: %3.)"), "the encoding cache folder" },
        { QStringLiteral(R"(Failed to encode bank \"%1\".)"), "the encoder library wrote nothing and named no cause" },
        { QStringLiteral(R"(Failed to encode bank \"%1\": cannot read the temporary file \"%2\": %3)"), "the temporary folder" },
        { QStringLiteral(R"(Either the compression format is not supported, or there was an error while encoding bank \"%1\" (error code: %2).)"),
            "the encoder library (every format the project can choose is one it encodes)" },
        { QStringLiteral(R"(Failed to encode bank \"%1\" due an error accessing file.)"), "the disk: the library names the file and the system's reason" },
        { QStringLiteral(R"(Failed to encode bank \"%1\" due a file error (error code: %2).)"), "a file gone while the library read it" },
        { QStringLiteral(R"(Failed to encode bank \"%1\". %2)"), "the encoder library is missing" },
        { QStringLiteral(R"(Failed to encode bank \"%1\" (error code: %2).)"), "the encoder library's failure without a source named" },
        { QStringLiteral(R"(The project changed on disk while it was built, so the banks may hold parts of two states of it. Build again once it has stopped changing. These files changed:\n%1)"),
            "another program changed the project's files while the build read them (a save, a checkout)" },
    };
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<QStringList> runs;
    std::vector<QString> made;
    for (const QString& text : texts) {
        const auto twin = twins.find(text);
        if (twin == twins.end()) {
            EXPECT_TRUE(machines.count(text)) << "a report of the build with neither a twin nor a cause named: " << text.toStdString();
            continue;
        }
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString project = copyExample(*folders.back());
        ASSERT_TRUE(twin->second.make(folders.back()->path())) << text.toStdString();
        runs.push_back({ QStringLiteral("-build"), project });
        runs.push_back({ QStringLiteral("-diagnostic"), project });
        made.push_back(text);
    }
    const std::vector<CommandLineResult> results = runAllCli(runs, 4);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].toStdString());
        const CommandLineResult& built = results[2 * i];
        const CommandLineResult& validated = results[2 * i + 1];
        EXPECT_EQ(built.exitCode, 1) << built.said().left(3000).toStdString();
        EXPECT_TRUE(built.said().contains(QStringLiteral("Build Error: "))) << built.said().left(3000).toStdString();
        const QString printed = twins.at(made[i]).printed.isEmpty() ? shownPart(made[i]) : twins.at(made[i]).printed;
        EXPECT_TRUE(built.said().contains(printed)) << printed.toStdString() << "\n" << built.said().left(3000).toStdString();
        EXPECT_EQ(validated.exitCode, 1) << validated.said().left(3000).toStdString();
        EXPECT_TRUE(validated.said().contains(twins.at(made[i]).validation)) << validated.said().left(3000).toStdString();
    }
    for (const auto& twin : twins)
        EXPECT_TRUE(texts.contains(twin.first)) << "a case of no report of the build: " << twin.first.toStdString();
    for (const auto& machine : machines)
        EXPECT_TRUE(texts.contains(machine.first)) << "a cause of no report of the build: " << machine.first.toStdString();
}
