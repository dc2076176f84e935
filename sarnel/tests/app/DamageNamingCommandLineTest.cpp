// Command-line runs on copies of the example with one file damaged: the damage is named against the file
// that holds it, exactly once with its reason, and the run ends with exit code 1.
#include "ExampleCommandLineTest.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace tree_cycles;

namespace {

class DamageNamingCommandLineTest : public ExampleCommandLineTest
{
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

// A WAV file's bytes: "fmt " (format tag, channels, rate, bytes a second, block align, bits; an
// extensible header names the tag in its sub-format) and "data".
QByteArray waveFile(quint16 tag, quint16 bits, quint16 channels, quint32 rate, const QByteArray& data, bool extensible = false)
{
    const auto le = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xFF));
    };
    const quint32 align = channels * ((bits + 7u) / 8u);
    QByteArray fmt;
    le(fmt, extensible ? 0xFFFE : tag, 2);
    le(fmt, channels, 2);
    le(fmt, rate, 4);
    le(fmt, rate * align, 4);
    le(fmt, align, 2);
    le(fmt, bits, 2);
    if (extensible) {
        le(fmt, 22, 2);
        le(fmt, bits, 2);
        le(fmt, 0, 4);
        le(fmt, tag, 4);
        fmt += QByteArray::fromHex("00001000800000aa00389b71");
    }
    QByteArray body = "WAVEfmt ";
    le(body, quint32(fmt.size()), 4);
    body += fmt + "data";
    le(body, quint32(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    le(file, quint32(body.size()), 4);
    return file + body;
}

// The file of the example's event of this name.
QString eventFileNamed(const QString& projectFolder, const QString& name)
{
    const QDir events(QDir(projectFolder).filePath(QStringLiteral("Metadata/Event")));
    for (const QString& entry : events.entryList({ QStringLiteral("*.xml") }, QDir::Files)) {
        QFile file(events.filePath(entry));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("<value>" + name.toUtf8() + "</value>"))
            return file.fileName();
    }
    return {};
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
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            const QString incomplete = QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n");
            if (c.listed) {
                EXPECT_TRUE(result.said().contains(incomplete
                    + QStringLiteral("%1 (%2)\n").arg(damaged, QString::fromLatin1(c.reason))))
                    << result.said().toStdString();
            } else {
                EXPECT_EQ(result.said().count(QStringLiteral("Error: The file %1 %2\n").arg(damaged, QString::fromLatin1(c.reason))), 1)
                    << result.said().toStdString();
                EXPECT_TRUE(result.said().contains(incomplete + damaged + QLatin1Char('\n'))) << result.said().toStdString();
            }
            EXPECT_FALSE(result.said().contains(QStringLiteral("00000000-0000-0000-0000-000000000000}.xml")))
                << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("recover the project"))) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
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
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("Project Error: These audio files of the project are damaged: "
                                                       "they cannot be read as audio:\n%1\n")
                                            .arg(audio)))
            << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("Project validation found errors."))) << result.said().toStdString();
        // Only the damaged file is named.
        EXPECT_EQ(result.said().count(QStringLiteral(".wav")), 1) << result.said().toStdString();
    }
}

// An audio file past 4 GB (a sparse file of 5 GB whose header claims the largest data chunk), of which the
// engine's 32-bit file sizes would read a part as if it were all: validation names it with its size, and the
// build refuses it the same way instead of building that part.
TEST_F(DamageNamingCommandLineTest, AnAudioFilePast4GigabytesFailsValidationAndTheBuildNamingItsSize)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/SFX/Swell.wav"));
    ASSERT_TRUE(QFileInfo(audio).isFile());
    const qint64 size = 5000000044ll;
    {
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray head = waveFile(1, 16, 1, 48000, QByteArray());
        head.replace(4, 4, QByteArray(4, char(0xFF)));
        head.replace(head.size() - 4, 4, QByteArray(4, char(0xFF)));
        ASSERT_EQ(file.write(head), head.size());
        ASSERT_TRUE(file.resize(size));
    }
    const QString line = QStringLiteral("%1 (%2 bytes)").arg(audio).arg(size);
    const CommandLineResult diagnostic = runCli({ QStringLiteral("-diagnostic"), project });
    EXPECT_EQ(diagnostic.exitCode, 1) << diagnostic.said().toStdString();
    EXPECT_TRUE(diagnostic.said().contains(QStringLiteral("Project Error: These audio files of the project are larger "
                                                       "than 4 GB, more than a build reads of a source:\n%1\n")
                                            .arg(line)))
        << diagnostic.said().toStdString();
    const CommandLineResult build = runCli({ QStringLiteral("-build"), project });
    EXPECT_EQ(build.exitCode, 1) << build.said().toStdString();
    EXPECT_TRUE(build.said().contains(QStringLiteral("larger than 4 GB"))) << build.said().toStdString();
    EXPECT_FALSE(build.said().contains(QStringLiteral("completed successfully"))) << build.said().toStdString();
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
    EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
    EXPECT_TRUE(result.said().endsWith(QStringLiteral("Project validation completed successfully.\n"))) << result.said().toStdString();
    // A build reads the same header: it builds the banks as from the file without them.
    const CommandLineResult built = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
    EXPECT_EQ(built.exitCode, 0) << built.said().toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(project).dir().filePath(QStringLiteral("Build/Desktop/SFX.bank"))).isFile())
        << built.said().toStdString();
}

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The object elements of a file: where each starts and ends, its class and id.
struct ObjectBlock
{
    int start;
    int end;
    QString className;
    QString id;
};

QList<ObjectBlock> objectBlocks(const QString& text)
{
    QList<ObjectBlock> blocks;
    const QRegularExpression open(QStringLiteral("<object class=\"([A-Za-z]+)\" id=\"(\\{[^}]*\\})\">"));
    for (QRegularExpressionMatchIterator it = open.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int end = text.indexOf(QLatin1String("</object>"), match.capturedEnd());
        // A line's indentation before the element belongs to it, so that a copy keeps the layout.
        int start = match.capturedStart();
        while (start > 0 && text.at(start - 1) == QLatin1Char(' '))
            --start;
        blocks.append({ start, end + int(sizeof "</object>\n") - 1, match.captured(1), match.captured(2) });
    }
    return blocks;
}

} // namespace

// A block copied within one file by a merge, or one object given a sibling's id: the file is left out of
// the open, named with both objects, validation and build fail, and a save writes no file in its place.
TEST_F(DamageNamingCommandLineTest, TwoObjectsOfOneFileWithOneIdAreRefusedNamingBoth)
{
    const struct
    {
        const char* what;
        const char* folder;
        const char* name;
        const char* className;
        // The copy of the class's first object inserted after it, or the second object given the first's id.
        bool copyBlock;
        const char* first;
        const char* second;
    } cases[] = {
        { "a plug-in parameter given its sibling's id", "Event", "Beep", "FloatPluginParameter", false,
            "FloatPluginParameter \"Gain\"", "FloatPluginParameter \"Mix\"" },
        { "a sound's block copied", "Event", "Beep", "SingleSound", true, "SingleSound", "SingleSound" },
        { "an event's root block copied", "Event", "Swell", "Event", true, "Event \"Swell\"", "Event \"Swell\"" },
        { "a group bus's block copied", "Group", "SFX", "MixerGroup", true, "MixerGroup \"SFX\"", "MixerGroup \"SFX\"" },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build", "-script" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString damaged
                = namedObjectFile(folder.path(), QString::fromLatin1(c.folder), QString::fromLatin1(c.name));
            ASSERT_FALSE(damaged.isEmpty());
            QString text = QString::fromUtf8(readBytes(damaged));
            QList<ObjectBlock> blocks;
            for (const ObjectBlock& block : objectBlocks(text)) {
                if (block.className == QLatin1String(c.className))
                    blocks.append(block);
            }
            ASSERT_GE(blocks.size(), c.copyBlock ? 1 : 2);
            const QString id = blocks.first().id;
            if (c.copyBlock) {
                const ObjectBlock& first = blocks.first();
                text.insert(first.end, text.mid(first.start, first.end - first.start));
            } else {
                const ObjectBlock& second = blocks.at(1);
                text.replace(text.indexOf(second.id, second.start), second.id.size(), id);
            }
            ASSERT_TRUE(writeBytes(damaged, text.toUtf8()));
            const QByteArray before = readBytes(damaged);

            QStringList arguments{ QString::fromLatin1(option) };
            if (QLatin1String(option) == QLatin1String("-script")) {
                const QString script = QDir(folder.path()).filePath(QStringLiteral("save.js"));
                ASSERT_TRUE(writeBytes(script, "sarnel.system.print('saved: ' + sarnel.project.save());"));
                arguments.append(script);
            }
            arguments.append(project);
            const CommandLineResult result = runCli(arguments);
            EXPECT_EQ(result.said().count(QStringLiteral("Error: The file %1 holds two objects with the id %2: %3 and %4.\n")
                                           .arg(damaged, id, QString::fromLatin1(c.first), QString::fromLatin1(c.second))),
                1)
                << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("Successfully opened project."))) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(
                QStringLiteral("The project is incomplete: these object files could not be loaded:\n%1\n").arg(damaged)))
                << result.said().toStdString();
            // A script's save of the rest is refused, naming what was left out.
            if (QLatin1String(option) == QLatin1String("-script")) {
                EXPECT_FALSE(result.said().contains(QStringLiteral("saved: "))) << result.said().toStdString();
                EXPECT_TRUE(result.said().contains(QStringLiteral("The save is refused: a script sees only what was loaded.")))
                    << result.said().toStdString();
            }
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_TRUE(readBytes(damaged) == before) << "the file left out was written";
            EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Build/Desktop/SFX.bank"))));
        }
    }
}

// A merge that left its conflict in an object file: the file and the marker's line are named, whichever
// marker the parser stops at.
TEST_F(DamageNamingCommandLineTest, AMergeConflictInAnObjectFileIsNamedWithItsLine)
{
    const struct
    {
        const char* folder;
        const char* name;
        // The line (from 1) before which the conflict goes.
        int line;
    } cases[] = { { "Event", "Beep", 5 }, { "Event", "Swell", 12 }, { "Group", "SFX", 3 }, { "EventFolder", "Ambience", 4 } };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.name) + " " + option);
            QTemporaryDir folder;
            const QString project = copyExample(folder);
            const QString damaged
                = namedObjectFile(folder.path(), QString::fromLatin1(c.folder), QString::fromLatin1(c.name));
            ASSERT_FALSE(damaged.isEmpty());
            QList<QByteArray> lines = readBytes(damaged).split('\n');
            ASSERT_GT(lines.size(), c.line + 1);
            const QByteArray theirs = lines.at(c.line - 1);
            lines.insert(c.line - 1, "<<<<<<< HEAD");
            lines.insert(c.line + 1, "=======");
            lines.insert(c.line + 2, theirs);
            lines.insert(c.line + 3, ">>>>>>> their-branch");
            ASSERT_TRUE(writeBytes(damaged, lines.join('\n')));
            const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            EXPECT_EQ(result.said().count(QStringLiteral("Error: The file %1 is either corrupted or not an Zevo Sarnel file: "
                                                      "line %2: merge conflict marker \"<<<<<<<\".\n")
                                           .arg(damaged)
                                           .arg(c.line)),
                1)
                << result.said().toStdString();
            // The open is not called a success before the incomplete project is named.
            EXPECT_FALSE(result.said().contains(QStringLiteral("Successfully opened project."))) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(
                QStringLiteral("Error: The project is incomplete: these object files could not be loaded:\n%1\n").arg(damaged)))
                << result.said().toStdString();
        }
    }
}

// A copy of an object file under a new id and the same name (two branches each adding one): what the
// build refuses to build over, the validation reports with the same lines.
TEST_F(DamageNamingCommandLineTest, DuplicatePathsFailValidationAsTheyFailTheBuild)
{
    const struct
    {
        const char* what;
        const char* folder;
        const char* name;
        // The copy's name: the same, or the same in other letters' case, which the runtime takes for the same.
        const char* copy;
        // The line that heads the build's report, and the path it names.
        const char* header;
        const char* path;
    } cases[] = {
        { "an event copied", "Event", "Beep", "Beep", "This project contains events with duplicate paths:", "event:/SFX/Beep - " },
        { "a bank copied", "Bank", "SFX", "SFX", "The project contains more than one bank with the following names:", "\"SFX\"" },
        { "a group bus copied", "Group", "Vehicles", "Vehicles", "This project contains mixer strips with duplicate paths:",
            "bus:/SFX/Vehicles - " },
        { "an event copied in lower case", "Event", "Beep", "beep", "This project contains events with duplicate paths:",
            "event:/SFX/Beep, event:/SFX/beep - " },
        { "a bank copied in lower case", "Bank", "SFX", "sfx", "The project contains more than one bank with the following names:",
            "\"SFX\", \"sfx\"" },
        { "a group bus copied in upper case", "Group", "Vehicles", "VEHICLES", "This project contains mixer strips with duplicate paths:",
            "bus:/SFX/VEHICLES, bus:/SFX/Vehicles - " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        ASSERT_FALSE(copyObjectFile(folder.path(), QString::fromLatin1(c.folder), QString::fromLatin1(c.name),
            QString::fromLatin1(c.copy))
                         .isEmpty());
        const CommandLineResult built = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().toStdString();
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_EQ(validated.exitCode, 1) << validated.said().toStdString();
        // The build's lines from its header on, as the validation gives them.
        const QStringList lines = built.said().split(QLatin1Char('\n'));
        const int header = lines.indexOf(QString::fromLatin1(c.header));
        ASSERT_GE(header, 0) << built.said().toStdString();
        ASSERT_GT(lines.size(), header + 1);
        EXPECT_TRUE(lines.at(header + 1).startsWith(QString::fromLatin1(c.path))) << built.said().toStdString();
        // The ids of a path follow the order the objects were met in, which may differ between runs.
        const auto sortedIds = [](const QString& line) {
            QStringList parts = line.split(QLatin1Char(' '));
            std::sort(parts.begin(), parts.end());
            return parts;
        };
        const QStringList checked = validated.said().split(QLatin1Char('\n'));
        const int validatedHeader = checked.indexOf(QStringLiteral("Project Error: ") + lines.at(header));
        ASSERT_GE(validatedHeader, 0) << validated.said().toStdString();
        ASSERT_GT(checked.size(), validatedHeader + 1);
        EXPECT_EQ(sortedIds(checked.at(validatedHeader + 1)), sortedIds(lines.at(header + 1)))
            << validated.said().toStdString() << "\n---\n" << built.said().toStdString();
        EXPECT_TRUE(validated.said().contains(QStringLiteral("Project validation found errors."))) << validated.said().toStdString();
    }
}

// A WAV file whose header reads but which holds no sound to decode: validation names it as it names
// a damaged one, and the build refuses its bank once, naming the file and its cause, and does not
// send the designer to support for what is the file's fault.
TEST_F(DamageNamingCommandLineTest, ASourceWithNoSoundToDecodeIsNamedByValidationAndOnceByTheBuild)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "no samples", waveFile(1, 16, 2, 48000, QByteArray()) },
        { "no channels", waveFile(1, 16, 0, 48000, QByteArray(4000, '\1')) },
        { "a rate of 0", waveFile(1, 16, 2, 0, QByteArray(4000, '\1')) },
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
        EXPECT_EQ(diagnostic.exitCode, 1) << diagnostic.said().toStdString();
        EXPECT_TRUE(diagnostic.said().contains(QStringLiteral("Project Error: These audio files of the project are "
                                                           "damaged: they cannot be read as audio:\n%1\n")
                                                .arg(audio)))
            << diagnostic.said().toStdString();

        const CommandLineResult build = runCli({ QStringLiteral("-build"), project });
        EXPECT_EQ(build.exitCode, 1) << build.said().toStdString();
        EXPECT_FALSE(build.said().contains(QStringLiteral("contact"))) << build.said().toStdString();
        EXPECT_FALSE(build.said().contains(QStringLiteral("Internal error"))) << build.said().toStdString();
        // Both platforms fail the same way: one message, with the file and its cause.
        EXPECT_EQ(build.said().count(QStringLiteral("Build Error: Failed to encode bank \"Music\" due to an error in the "
                                                 "source audio.")),
            1)
            << build.said().toStdString();
        EXPECT_EQ(build.said().count(QStringLiteral("bank \"Music\"")), 1) << build.said().toStdString();
        EXPECT_TRUE(build.said().contains(audio)) << build.said().toStdString();
    }
}

// WAV files whose headers read but whose samples are of an encoding the engine does not decode are valid
// files of the wrong kind, not damaged ones: validation names each with its encoding; the encodings it
// decodes are no finding, also in an extensible header.
TEST_F(DamageNamingCommandLineTest, AudioFilesOfAnEncodingNoBuildReadsAreNamedWithTheirEncodingByValidation)
{
    const QByteArray frames(4800 * 8, '\x11');
    const struct
    {
        const char* what;
        QByteArray bytes;
        const char* named; // Empty for a file validation takes.
    } cases[] = {
        { "mu-law", waveFile(7, 8, 1, 48000, frames.left(4800)), "\u00b5-law samples" },
        { "A-law", waveFile(6, 8, 1, 48000, frames.left(4800)), "A-law samples" },
        { "64-bit floats", waveFile(3, 64, 1, 48000, frames), "64-bit floating-point samples" },
        { "64-bit floats, extensible", waveFile(3, 64, 2, 48000, frames, true), "64-bit floating-point samples" },
        { "12-bit integers", waveFile(1, 12, 1, 48000, frames.left(9600)), "12-bit integer samples" },
        { "32-bit floats", waveFile(3, 32, 1, 48000, QByteArray(4800 * 4, '\0')), "" },
        { "24-bit integers, extensible", waveFile(1, 24, 2, 48000, frames.left(4800 * 6), true), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/Music/Theme.wav"));
        ASSERT_TRUE(writeBytes(audio, c.bytes));
        const CommandLineResult result = runCli({ QStringLiteral("-diagnostic"), project });
        EXPECT_FALSE(result.said().contains(QStringLiteral("damaged"))) << result.said().toStdString();
        if (!*c.named) {
            EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("encoding"))) << result.said().toStdString();
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("Project Error: These audio files of the project hold samples of an "
                                                       "encoding that no build reads; convert them to integer PCM or "
                                                       "32-bit floating-point samples:\n%1 (%2)\n")
                                            .arg(audio, QString::fromUtf8(c.named))))
            << result.said().toStdString();
        // The build refuses the same file.
        const CommandLineResult built = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
        EXPECT_EQ(built.exitCode, 1) << built.said().toStdString();
        EXPECT_TRUE(built.said().contains(audio)) << built.said().toStdString();
    }
}

// An audio file a banked event plays, gone from the disk or there under a name that differs in letter case
// (a file renamed on a system that ignores case): validation names it as the build does, with the file the disk
// holds; a file that only an event of no bank plays stops neither.
TEST_F(DamageNamingCommandLineTest, AudioFilesTheBanksPlayThatAreMissingFailValidationAsTheyFailTheBuild)
{
    const struct
    {
        const char* what;
        bool inBank;
        const char* renamedTo; // Empty: removed.
    } cases[] = {
        { "removed", true, "" },
        { "renamed in lower case", true, "swell.wav" },
        { "removed, played by an event of no bank", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        const QString audio = QDir(folder.path()).filePath(QStringLiteral("Assets/SFX/Swell.wav"));
        if (*c.renamedTo)
            ASSERT_TRUE(QFile::rename(audio, QFileInfo(audio).dir().filePath(QString::fromUtf8(c.renamedTo))));
        else
            ASSERT_TRUE(QFile::remove(audio));
        if (!c.inBank) {
            const QString event = eventFileNamed(folder.path(), QStringLiteral("Swell"));
            ASSERT_FALSE(event.isEmpty());
            ASSERT_TRUE(replaceInFile(event, QStringLiteral("\\s*<relationship name=\"banks\">[\\s\\S]*?</relationship>"), QString()));
        }
        const QString line = *c.renamedTo ? QStringLiteral("%1 (the disk holds \"%2\": the names differ in letter case)")
                                                .arg(audio, QFileInfo(audio).dir().filePath(QString::fromUtf8(c.renamedTo)))
                                          : audio;
        const CommandLineResult validated = runCli({ QStringLiteral("-diagnostic"), project });
        const CommandLineResult built = runCli({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project });
        if (!c.inBank) {
            EXPECT_EQ(validated.exitCode, 0) << validated.said().toStdString();
            EXPECT_EQ(built.exitCode, 0) << built.said().toStdString();
            continue;
        }
        EXPECT_EQ(validated.exitCode, 1) << validated.said().toStdString();
        EXPECT_TRUE(validated.said().contains(
            QStringLiteral("Project Error: These audio files that the project's banks play are missing:\n%1\n").arg(line)))
            << validated.said().toStdString();
        EXPECT_EQ(built.exitCode, 1) << built.said().toStdString();
        EXPECT_EQ(built.said().count(QStringLiteral("Build Error: Failed to encode bank \"SFX\" due to missing file \"%1\"%2.")
                                      .arg(audio, line.mid(audio.size()))),
            1)
            << built.said().toStdString();
    }
}
