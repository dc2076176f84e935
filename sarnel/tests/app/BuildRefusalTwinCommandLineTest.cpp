// Every refusal of the build has its twin in the validation. The refusals are listed from the build's own source
// (each statement of its refusal check that adds a line), each is made on a copy of the example, and both the
// build and the validation must fail on it, the validation with its text. A refusal added to the check without a
// case here fails the test.
#include "ExampleCommandLineTest.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <map>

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
};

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
                 QString relative = QStringLiteral("Music");
                 for (int i = 0; i < 5; ++i)
                     relative += QLatin1Char('/') + QString(250, QLatin1Char(char('a' + i)));
                 const QDir assets(QDir(f).filePath(QStringLiteral("Assets")));
                 return assets.mkpath(relative)
                     && QFile::rename(assets.filePath(QStringLiteral("Music/Theme.wav")), assets.filePath(relative + QStringLiteral("/Theme.wav")))
                     && [&] {
                            for (const QString& file :
                                QDir(QDir(f).filePath(QStringLiteral("Metadata/AudioFile"))).entryList({ QStringLiteral("*.xml") }))
                                if (replaceIn(QDir(f).filePath(QStringLiteral("Metadata/AudioFile/") + file),
                                        QStringLiteral("<value>Music/Theme.wav</value>"),
                                        QStringLiteral("<value>%1/Theme.wav</value>").arg(relative)))
                                    return true;
                            return false;
                        }();
             },
                QStringLiteral("These texts of events in banks are 1,024 bytes or longer, which no build takes:\nthe audio file of ") } },
        { QStringLiteral("for (const QString& path : qAsConst(refusedAssets)) | lines.append(tr(\"Build Error: %1.\").arg(assetPathRefusal(path)));"),
            { [](const QString& f) {
                 // The file a link to a place outside the assets folder.
                 const QString inside = QDir(f).filePath(QStringLiteral("Assets/Music/Theme.wav"));
                 const QString outside = QDir(f).filePath(QStringLiteral("Theme.wav"));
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
        EXPECT_EQ(built.exitCode, 1) << built.out.left(3000).toStdString();
        EXPECT_TRUE(built.out.contains(QStringLiteral("Build Error: "))) << built.out.left(3000).toStdString();
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.out.left(3000).toStdString();
        EXPECT_TRUE(validated.out.contains(twin->second.validation)) << validated.out.left(3000).toStdString();
    }
    // Each case is one of the build's refusals.
    for (const auto& twin : twins)
        EXPECT_TRUE(statements.contains(twin.first)) << "a case of no refusal of the build: " << twin.first.toStdString();
}
