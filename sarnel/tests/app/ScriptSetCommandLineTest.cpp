// Scripts run by the command-line tool on copies of the example set values the model does not take: every
// text property of every object is given each half of a surrogate pair and each character an object file
// cannot store, every integer and choice property numbers it does not hold. Each is refused with its
// reason and leaves the value as it was; the texts a file can store, line ends and white space included,
// are saved and read back whole, and every file opens again.
#include "ExampleCommandLineTest.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace tree_cycles;

namespace {

class ScriptSetCommandLineTest : public ExampleCommandLineTest
{
protected:
    CommandLineResult runScript(const QString& folder, const QString& project, const QString& text)
    {
        QFile script(QDir(folder).filePath(QStringLiteral("set.js")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(text.toUtf8());
        script.close();
        return runCli({ QStringLiteral("-script"), script.fileName(), project });
    }
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each object file of the project that is not well formed, with the reader's reason; and each element
// without a name (what a writer that lost its encoder's state leaves).
QStringList brokenObjectFiles(const QString& folder)
{
    QStringList broken;
    for (QDirIterator it(folder, { QStringLiteral("*.xml") }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QByteArray bytes = bytesOf(path);
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name().isEmpty())
                broken.append(path + QStringLiteral(": an element without a name"));
        }
        if (reader.hasError())
            broken.append(path + QStringLiteral(": ") + reader.errorString());
    }
    return broken;
}

// The walk over every object of the project, every property of the kinds given: `each(o, p, kind)`.
const char* const everyProperty = R"(
function everyProperty(kinds, each) {
    var model = sarnel.project.model;
    for (var name in model) {
        var entity = model[name];
        if (!entity || typeof entity.findInstances !== 'function')
            continue;
        var objects = entity.findInstances();
        for (var i = 0; i < objects.length; ++i) {
            var o = objects[i];
            if (o.entity !== name)
                continue;
            var properties = o.properties;
            for (var p in properties) {
                if (p === 'parent')
                    continue;
                var kind = properties[p].dataType;
                if (kinds.indexOf(kind) >= 0)
                    each(o, p, kind);
            }
        }
    }
}
function same(a, b) { return JSON.stringify(a) === JSON.stringify(b); }
function set(o, p, value) {
    var was = o[p];
    try {
        o[p] = value;
        return { taken: true, value: o[p] };
    } catch (e) {
        return { taken: false, reason: e.message, kept: same(o[p], was) };
    }
}
)";

} // namespace

TEST_F(ScriptSetCommandLineTest, ATextAFileCannotStoreIsRefusedAndEveryOtherIsSavedWhole)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    // Every half of a pair, alone, at either end, reversed and cut out of a whole one; every control
    // character but tab, line feed and carriage return; the two non-characters of the first plane.
    const QString refusals = QStringLiteral(R"(
var refused = ['\uD83D', '\uDD0A', 'a\uD83D', '\uDD0Ab', '\uDD0A\uD83D', '\uDBFF\uDBFF', 'Beep \uD83D\uDD0A loud'.substring(0, 6),
               'Beep \uD83D\uDD0A loud'.substring(6), '\uFFFE', 'x\uFFFF'];
for (var c = 0; c < 32; ++c) {
    if (c !== 9 && c !== 10 && c !== 13)
        refused.push('a' + String.fromCharCode(c) + 'b');
}
// What a file can store, white space only, line ends of every kind and a character outside the first plane.
var stored = [' ', '\t', '\n', '\r', 'a\r\nb', ' lead and trail ', 'Beep \uD83D\uDD0A loud', 'x\ty\rz\n'];
var properties = 0, n = 0, byClass = 0;
sarnel.system.print('refusal: ' + set(sarnel.project.lookup('%1'), 'name', 'Beep \uD83D\uDD0A loud'.substring(0, 6)).reason);
everyProperty(['String', 'StringList'], function(o, p, kind) {
    // The objects of the project (not the tool's own settings).
    if (!sarnel.project.lookup(o.id))
        return;
    ++properties;
    refused.forEach(function(text) {
        var r = set(o, p, kind === 'StringList' ? ['fine', text] : text);
        if (r.taken)
            sarnel.system.print('taken: ' + o.entity + '.' + p + ' ' + JSON.stringify(text));
        else if (!r.kept || r.reason.indexOf('which a project file cannot store') < 0)
            sarnel.system.print('wrong refusal: ' + o.entity + '.' + p + ' ' + JSON.stringify(text) + ' ' + r.reason + ' kept ' + r.kept);
    });
    var text = stored[n++ % stored.length];
    var value = kind === 'StringList' ? [text, 'second ' + text] : text;
    var r = set(o, p, value);
    // What the model holds after the set is what a save must keep. A text its class does not take (a plug-in
    // parameter's name is its plug-in's, a snapshot's property name one of its target's) is refused and kept.
    if (r.taken)
        sarnel.system.print('expect ' + o.id + ' ' + p + ' ' + JSON.stringify(r.value));
    else if (r.kept && r.reason.indexOf('which a project file cannot store') < 0)
        ++byClass;
    else
        sarnel.system.print('not stored: ' + o.entity + '.' + p + ' ' + JSON.stringify(value) + ' ' + r.reason);
});
sarnel.system.print('properties: ' + properties);
sarnel.system.print('refused by their class: ' + byClass);
sarnel.system.print('saved: ' + sarnel.project.save());
)")
                                 .arg(QStringLiteral("{2e822ae8-f883-54b1-acad-eea4e8505695}"));
    const CommandLineResult edit = runScript(folder.path(), project, QString::fromLatin1(everyProperty) + refusals);
    EXPECT_EQ(edit.exitCode, 0) << edit.out.toStdString();
    EXPECT_FALSE(edit.out.contains(QStringLiteral("taken: "))) << edit.out.toStdString();
    EXPECT_FALSE(edit.out.contains(QStringLiteral("wrong refusal: "))) << edit.out.toStdString();
    EXPECT_FALSE(edit.out.contains(QStringLiteral("not stored: "))) << edit.out.toStdString();
    EXPECT_TRUE(edit.out.contains(QStringLiteral("saved: true\n"))) << edit.out.toStdString();
    // The reason names the object, the property, the character and where it is.
    EXPECT_TRUE(edit.out.contains(QStringLiteral(
        "refusal: The property name of Event \"Beep\" cannot take this text: it holds half of a surrogate pair (U+D83D) at "
        "character 6, which a project file cannot store.\n")))
        << edit.out.toStdString();
    const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("properties: (\\d+)\n")).match(edit.out);
    ASSERT_TRUE(counted.hasMatch()) << edit.out.toStdString();
    // The example's objects have names, notes, paths and identifiers: hundreds of text properties.
    EXPECT_GT(counted.captured(1).toInt(), 200);
    EXPECT_EQ(brokenObjectFiles(folder.path()), QStringList());

    // A fresh open reads back every text as it was set.
    QStringList checks;
    const QRegularExpression expected(QStringLiteral("expect (\\{[^}]*\\}) (\\w+) (.*)$"), QRegularExpression::MultilineOption);
    for (auto it = expected.globalMatch(edit.out); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        checks.append(QStringLiteral("check('%1', '%2', %3);").arg(line.captured(1), line.captured(2), line.captured(3)));
    }
    const QRegularExpressionMatch byClass
        = QRegularExpression(QStringLiteral("refused by their class: (\\d+)\n")).match(edit.out);
    ASSERT_TRUE(byClass.hasMatch()) << edit.out.toStdString();
    EXPECT_LT(byClass.captured(1).toInt(), counted.captured(1).toInt() / 10) << edit.out.toStdString();
    EXPECT_EQ(checks.size() + byClass.captured(1).toInt(), counted.captured(1).toInt())
        << edit.out.toStdString();
    const CommandLineResult read = runScript(folder.path(), project,
        QStringLiteral("var wrong = 0; function check(id, p, value) { var o = sarnel.project.lookup(id);"
                       " if (!o || JSON.stringify(o[p]) !== JSON.stringify(value)) { ++wrong;"
                       " sarnel.system.print('lost: ' + id + ' ' + p + ' ' + JSON.stringify(value) + ' read ' + JSON.stringify(o && o[p])); } }\n")
            + checks.join(QLatin1Char('\n')) + QStringLiteral("\nsarnel.system.print('wrong: ' + wrong);"));
    EXPECT_EQ(read.exitCode, 0) << read.out.toStdString();
    EXPECT_TRUE(read.out.contains(QStringLiteral("wrong: 0\n"))) << read.out.toStdString();
    EXPECT_FALSE(read.out.contains(QStringLiteral("corrupted"))) << read.out.toStdString();
}

TEST_F(ScriptSetCommandLineTest, ASaveOfATextTheFileCannotStoreFailsNamingItAndWritesNothingBroken)
{
    // A file gives a name a control character through a character reference; the writer cannot store it.
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString file = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
    ASSERT_FALSE(file.isEmpty());
    QByteArray text = bytesOf(file);
    const QByteArray name = "<value>Beep</value>";
    ASSERT_TRUE(text.contains(name));
    text.replace(name, "<value>Be&#27;ep</value>");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(text), text.size());
    }
    const CommandLineResult result = runScript(folder.path(), project,
        QStringLiteral("var o = sarnel.project.lookup('{2e822ae8-f883-54b1-acad-eea4e8505695}'); o.note = 'edited';"
                       "var saved; try { saved = sarnel.project.save(); } catch (e) { saved = e.message; }"
                       "sarnel.system.print('saved: ' + saved);"));
    EXPECT_FALSE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QRegularExpression(QStringLiteral(
        "The property name of Event \\{2e822ae8-f883-54b1-acad-eea4e8505695\\} holds a text that a project file cannot store: "
        "the control character U\\+001B at character 3"))))
        << result.out.toStdString();
    EXPECT_EQ(bytesOf(file), text);
    // The damaged file itself is no XML 1.0 (its reference names no character of it); every other is whole.
    const QStringList broken = brokenObjectFiles(folder.path());
    EXPECT_EQ(broken.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(file) + QStringLiteral(": "))).size(), 1)
        << broken.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(broken.size(), 1) << broken.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScriptSetCommandLineTest, AnIntegerOrAChoiceTheModelDoesNotHoldIsRefused)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString beep = namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
    const QByteArray before = bytesOf(beep);
    // Past the width of a 32-bit integer either way, not whole, not a number; a choice's number that is none
    // of its values; a flag that is none of its flags; below zero for an unsigned integer.
    const QString script = QStringLiteral(R"(
var counts = {};
everyProperty(['Int', 'UInt', 'Enum', 'Flags'], function(o, p, kind) {
    counts[kind] = (counts[kind] || 0) + 1;
    var values = [1e10, -1e10, 4294967296, 2147483648, 0.5, -2.25, '12abc', 'x'];
    if (kind === 'Enum')
        values.push(99, -99);
    if (kind === 'Flags')
        values.push(1 << 30);
    if (kind === 'UInt')
        values.push(-1);
    values.forEach(function(value) {
        var r = set(o, p, value);
        if (r.taken)
            sarnel.system.print('taken: ' + o.entity + '.' + p + ' = ' + JSON.stringify(value) + ' as ' + r.value);
        else if (!r.kept || r.reason.indexOf('The property ' + p + ' of ') !== 0)
            sarnel.system.print('wrong refusal: ' + o.entity + '.' + p + ' ' + r.reason + ' kept ' + r.kept);
    });
});
sarnel.system.print('kinds: ' + counts.Int + ' ' + counts.Enum + ' ' + counts.Flags);
var beep = sarnel.project.lookup('{2e822ae8-f883-54b1-acad-eea4e8505695}');
[1e10, 99, 1.5, 'Stereo'].forEach(function(v) { sarnel.system.print('outputFormat ' + v + ': ' + set(beep, 'outputFormat', v).reason); });
sarnel.system.print('saved: ' + sarnel.project.save());
)");
    const CommandLineResult result = runScript(folder.path(), project, QString::fromLatin1(everyProperty) + script);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("taken: "))) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains(QStringLiteral("wrong refusal: "))) << result.out.toStdString();
    const QRegularExpressionMatch kinds = QRegularExpression(QStringLiteral("kinds: (\\d+) (\\d+) (\\d+)\n")).match(result.out);
    ASSERT_TRUE(kinds.hasMatch()) << result.out.toStdString();
    EXPECT_GT(kinds.captured(1).toInt(), 50);
    EXPECT_GT(kinds.captured(2).toInt(), 50);
    EXPECT_GT(kinds.captured(3).toInt(), 0);
    const QString prefix = QStringLiteral("The property outputFormat of Event \"Beep\" cannot take the value ");
    const struct
    {
        const char* given;
        const char* shown;
        const char* reason;
    } refusals[] = {
        { "10000000000", "1e+10", "lies outside what the property holds, -2147483648 to 2147483647" },
        { "99", "99", "is not one of the values of MixerEffect::ChannelFormat" },
        { "1.5", "1.5", "is not a whole number" },
        { "Stereo", "\"Stereo\"", "is not a number" },
    };
    for (const auto& refusal : refusals) {
        const QString line = QStringLiteral("outputFormat ") + QString::fromLatin1(refusal.given) + QStringLiteral(": ")
            + QStringLiteral("The property outputFormat of Event \"Beep\" cannot take the value ") + QString::fromLatin1(refusal.shown)
            + QStringLiteral(": it ") + QString::fromLatin1(refusal.reason) + QStringLiteral(".\n");
        EXPECT_TRUE(result.out.contains(line)) << line.toStdString() << result.out.toStdString();
    }
    EXPECT_TRUE(result.out.contains(QStringLiteral("saved: true\n"))) << result.out.toStdString();
    EXPECT_EQ(bytesOf(beep), before);
}

// A script places an object in a file through its holder and leaves a link it requires empty (a track
// automating nothing in an event's file, a send to no return in the mixer's file): its save is refused, the
// script told "false", the reason printed with the object and the link; no file of the project changes, and
// the run fails, as for any save that failed.
TEST_F(ScriptSetCommandLineTest, ASaveRefusedForAnIncompleteObjectSaysWhyWritesNothingAndFailsTheRun)
{
    struct Case
    {
        const char* what;
        const char* place;
        const char* link;
    };
    const Case cases[] = {
        { "a track automating nothing",
            "var made = sarnel.project.create('AutomationTrack');"
            "sarnel.project.lookup('{2e822ae8-f883-54b1-acad-eea4e8505695}').masterTrack.relationships.automationTracks.add(made);",
            "objectBeingAutomated" },
        { "a send to no return",
            "var made = sarnel.project.create('MixerSend');"
            "sarnel.project.model.MixerMaster.findInstances()[0].effectChain.relationships.effects.add(made);",
            "mixerReturn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        // Every file of the project with its bytes, the script's own left out.
        const auto files = [&] {
            QMap<QString, QByteArray> bytes;
            for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
                const QString path = it.next();
                if (!path.endsWith(QLatin1String("set.js")))
                    bytes.insert(path, bytesOf(path));
            }
            return bytes;
        };
        const QMap<QString, QByteArray> before = files();
        const CommandLineResult result = runScript(folder.path(), project,
            QString::fromLatin1(c.place)
                + QStringLiteral("sarnel.system.print('saved: ' + sarnel.project.save());"));
        EXPECT_TRUE(result.out.contains(QStringLiteral("saved: false\n"))) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral(
            "The project was not saved: these objects are placed in the project's files without links they require")))
            << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("its required \"%1\" names nothing").arg(QLatin1String(c.link))))
            << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("saved the project and the save failed")))
            << result.said().toStdString();
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        // The files written, made or removed by the run.
        const QMap<QString, QByteArray> after = files();
        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()) || after.value(it.key()) != it.value())
                changed.append(it.key());
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!before.contains(it.key()))
                changed.append(it.key());
        }
        EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char('\n')).toStdString();
    }
}
