// Command-line runs on copies of the example with one file damaged: the damage is named against the file
// that holds it, exactly once with its reason, and the run ends with exit code 1.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

using namespace tree_cycles;

namespace {

class DamageNamingCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    // A copy of the example with its plug-in libraries, so that only the damage stops a build.
    QString copyExample(const QTemporaryDir& into) const
    {
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), into.path()));
        QString error;
        EXPECT_TRUE(placeExamplePlugins(into.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        return exampleProjectFile(into.path());
    }

    CommandLineResult runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), arguments);
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
};

// Replaces the first match of `pattern` in the file.
bool replaceInFile(const QString& path, const QString& pattern, const QString& replacement)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    if (!match.hasMatch())
        return false;
    text.replace(match.capturedStart(), match.capturedLength(), replacement);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// Overwrites `bytes` at `offset` of the file.
bool overwrite(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

} // namespace

TEST_F(DamageNamingCommandLineTest, AnObjectFileWhoseRootIsDamagedIsNamedWithItsReason)
{
    const struct
    {
        const char* what;
        const char* folder;
        const char* name;
        const char* pattern;
        const char* replacement;
        // The reason: after "Error: The file <path> " as the file is read, or after the path in the list of
        // files not loaded (in parentheses) when only the whole project shows the damage.
        const char* reason;
        bool listed;
    } cases[] = {
        { "an event id that is no GUID", "Event", "Beep", "id=\"\\{[^}]*\\}\"", "id=\"notaguid\"",
            "holds an object whose id \"notaguid\" is not a GUID.", false },
        { "an event id left empty", "Event", "Beep", "id=\"\\{[^}]*\\}\"", "id=\"\"",
            "holds an object whose id \"\" is not a GUID.", false },
        { "a folder id of the null GUID", "EventFolder", "Ambience", "id=\"\\{[^}]*\\}\"",
            "id=\"{00000000-0000-0000-0000-000000000000}\"",
            "holds an object whose id \"{00000000-0000-0000-0000-000000000000}\" is not a GUID.", false },
        { "an event file holding a workspace", "Event", "Beep", "class=\"Event\"", "class=\"Workspace\"",
            "holds the project's Workspace object, whose file is Metadata/Workspace.xml", true },
        { "a group bus file holding the mixer", "Group", "SFX", "class=\"MixerGroup\"", "class=\"Mixer\"",
            "holds the project's Mixer object, whose file is Metadata/Mixer.xml", true },
        { "an event of an unknown class", "Event", "Beep", "class=\"Event\"", "class=\"NoSuchClass\"",
            "is either corrupted or not an Zevo Sarnel file: its object is of the class \"NoSuchClass\", "
            "which is not a class of Zevo Sarnel.", false },
        { "a folder of an unknown class", "EventFolder", "Ambience", "class=\"EventFolder\"", "class=\"Folderish\"",
            "is either corrupted or not an Zevo Sarnel file: its object is of the class \"Folderish\", "
            "which is not a class of Zevo Sarnel.", false },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString damaged
                = namedObjectFile(folder.path(), QString::fromLatin1(c.folder), QString::fromLatin1(c.name));
            ASSERT_FALSE(damaged.isEmpty());
            ASSERT_TRUE(replaceInFile(damaged, QString::fromLatin1(c.pattern), QString::fromLatin1(c.replacement)));
            const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
            const QString incomplete = QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n");
            if (c.listed) {
                EXPECT_TRUE(result.out.contains(incomplete
                    + QStringLiteral("%1 (%2)\n").arg(damaged, QString::fromLatin1(c.reason))))
                    << result.out.toStdString();
            } else {
                EXPECT_EQ(result.out.count(QStringLiteral("Error: The file %1 %2\n").arg(damaged, QString::fromLatin1(c.reason))), 1)
                    << result.out.toStdString();
                EXPECT_TRUE(result.out.contains(incomplete + damaged + QLatin1Char('\n'))) << result.out.toStdString();
            }
            EXPECT_FALSE(result.out.contains(QStringLiteral("00000000-0000-0000-0000-000000000000}.xml")))
                << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("recover the project"))) << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("completed successfully"))) << result.out.toStdString();
        }
    }
}

TEST_F(DamageNamingCommandLineTest, AnAudioFileThatIsThereButIsNoAudioFailsTheValidationNamingIt)
{
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> damage;
    } cases[] = {
        { "its RIFF header garbled", [](const QString& path) { return overwrite(path, 0, "XXXXXXXXXXXX"); } },
        { "its WAVE form garbled", [](const QString& path) { return overwrite(path, 8, "JUNK"); } },
        { "emptied", [](const QString& path) { return QFile::resize(path, 0); } },
        { "text in its place", [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("not audio\n") > 0;
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/Music/Theme.wav"));
        ASSERT_TRUE(QFileInfo(audio).isFile());
        ASSERT_TRUE(c.damage(audio));
        const CommandLineResult result = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("Project Error: These audio files of the project are damaged: "
                                                       "they cannot be read as audio:\n%1\n")
                                            .arg(audio)))
            << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("Project validation found errors."))) << result.out.toStdString();
        // Only the damaged file is named.
        EXPECT_EQ(result.out.count(QStringLiteral(".wav")), 1) << result.out.toStdString();
    }
}

TEST_F(DamageNamingCommandLineTest, AProjectFileWhoseRootCarriesAHundredThousandAttributesOpensAndValidates)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"x\"";
    const int at = bytes.indexOf("<objects") + int(sizeof "<objects") - 1;
    ASSERT_GT(at, 0);
    bytes.insert(at, attributes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    const CommandLineResult result = runCli({ QStringLiteral("-diagnostic"), project });
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("Project validation completed successfully.\n"))) << result.out.toStdString();
    // A build reads the same header: it builds the banks as from the file without them.
    const CommandLineResult built = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
    EXPECT_EQ(built.exitCode, 0) << built.out.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(project).dir().filePath(QStringLiteral("Build/Desktop/SFX.bank"))).isFile())
        << built.out.toStdString();
}

// A WAV file whose header reads but which holds no sound to decode: validation names it as it names
// a damaged one, and the build refuses its bank once, naming the file and its cause, and does not
// send the designer to support for what is the file's fault.
TEST_F(DamageNamingCommandLineTest, ASourceWithNoSoundToDecodeIsNamedByValidationAndOnceByTheBuild)
{
    // The WAV's chunks: "fmt " (format tag, channels, rate, bytes a second, block align, bits) and "data".
    const auto wav = [](quint16 channels, quint32 rate, const QByteArray& data) {
        QByteArray fmt;
        const auto le = [](QByteArray& to, quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                to.append(char((value >> (8 * i)) & 0xFF));
        };
        le(fmt, 1, 2);
        le(fmt, channels, 2);
        le(fmt, rate, 4);
        le(fmt, rate * channels * 2, 4);
        le(fmt, channels * 2, 2);
        le(fmt, 16, 2);
        QByteArray body = "WAVEfmt ";
        le(body, quint32(fmt.size()), 4);
        body += fmt + "data";
        le(body, quint32(data.size()), 4);
        body += data;
        QByteArray file = "RIFF";
        le(file, quint32(body.size()), 4);
        return file + body;
    };
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "no samples", wav(2, 48000, QByteArray()) },
        { "no channels", wav(0, 48000, QByteArray(4000, '\1')) },
        { "a rate of 0", wav(2, 0, QByteArray(4000, '\1')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/Music/Theme.wav"));
        {
            QFile file(audio);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        const CommandLineResult diagnostic = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(diagnostic.exitCode, 1) << diagnostic.out.toStdString();
        EXPECT_TRUE(diagnostic.out.contains(QStringLiteral("Project Error: These audio files of the project are "
                                                           "damaged: they cannot be read as audio:\n%1\n")
                                                .arg(audio)))
            << diagnostic.out.toStdString();

        const CommandLineResult build = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(build.exitCode, 1) << build.out.toStdString();
        EXPECT_FALSE(build.out.contains(QStringLiteral("contact"))) << build.out.toStdString();
        EXPECT_FALSE(build.out.contains(QStringLiteral("Internal error"))) << build.out.toStdString();
        // Both platforms fail the same way: one message, with the file and its cause.
        EXPECT_EQ(build.out.count(QStringLiteral("Build Error: Failed to encode bank \"Music\" due to an error in the "
                                                 "source audio.")),
            1)
            << build.out.toStdString();
        EXPECT_EQ(build.out.count(QStringLiteral("bank \"Music\"")), 1) << build.out.toStdString();
        EXPECT_TRUE(build.out.contains(audio)) << build.out.toStdString();
    }
}
