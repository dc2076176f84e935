// Command-line runs on copies of the example whose links break the schema: every relationship its files
// store pointed at its own object and at an object of another class, sounds that hold each other, buses
// routed into themselves. Validation and the build end with exit code 1, never with a crash or a hang,
// naming the file, the object and the relationship, and write no bank. The same links asked of a script
// are refused with their reason, so that its save writes nothing the open refuses.
#include "Entity.h"
#include "ExampleCommandLineTest.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectTestSupport.h"
#include "RelationshipDescription.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

using namespace tree_cycles;

namespace {

// The case tables hold their names as plain char pointers; this turns them into the QString that
// the path lookups and the expected lines need.
QString u8text(const char* text)
{
    return QString::fromUtf8(text);
}

// An object of one of the example's object files.
struct ExampleObject
{
    // Relative to the project folder.
    QString file;
    QString className;
    QString id;
};

// Finds the objects by pattern instead of through the model, so it also lists classes that the
// schema does not know; callers skip those when the entity lookup gives null. The result runs by
// path and, within a file, in the order of the text.
QList<ExampleObject> exampleObjects(const QString& project)
{
    QList<ExampleObject> objects;
    const QDir root(project);
    // The class has to stand directly before the id. The pattern ends at the id's closing quote,
    // so it matches an element with members and one closed by "/>" alike.
    static const QRegularExpression object(QStringLiteral("<object class=\"(\\w+)\" id=\"(\\{[^}]*\\})\""));
    QDirIterator files(root.filePath(QStringLiteral("Metadata")), { QStringLiteral("*.xml") }, QDir::Files,
        QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths.append(files.next());
    // The directory iterator promises no order. Callers take the first object that fits, so
    // without the sort the chosen cases could differ from one machine to the next.
    paths.sort();
    for (const QString& path : qAsConst(paths)) {
        QFile file(path);
        // A file that cannot be read is passed over without a word; the callers' minimum counts of
        // cases catch a list that comes out far too short.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (QRegularExpressionMatchIterator each = object.globalMatch(text); each.hasNext();) {
            const QRegularExpressionMatch match = each.next();
            objects.append({ root.relativeFilePath(path), match.captured(1), match.captured(2) });
        }
    }
    return objects;
}

// A relationship of the schema that the object files store, with the first object of the example
// that has it.
struct StoredKind
{
    ExampleObject owner;
    // Borrowed from the schema, so it is valid for as long as the model is.
    const RelationshipDescription* relationship;
};

// One case for each class of the example's objects and each relationship of the class the files
// store, from the schema: a relationship the schema gains joins by itself.
std::vector<StoredKind> storedKinds(const Model& model, const QList<ExampleObject>& objects)
{
    // The objects' order decides which one stands for its class: the first one met becomes the
    // owner, and later objects of that class add nothing. A class that occurs in no file gives no
    // case.
    std::vector<StoredKind> kinds;
    QSet<QString> seen;
    for (const ExampleObject& object : objects) {
        const Entity* entity = model.entity(object.className);
        if (!entity)
            continue;
        for (const RelationshipDescription* relationship : entity->relationships()) {
            if (relationship->storageType != StorageType::Persistent || relationship->encodingMethod == EncodingMethod::None)
                continue;
            // The key joins class and relationship, as in "Event.banks", so a relationship that
            // two classes share makes a case for each of them.
            const QString key = object.className + QLatin1Char('.') + QString::fromLatin1(relationship->name);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kinds.push_back({ object, relationship });
        }
    }
    return kinds;
}

// Makes the object's relationship in its file name `destination`: the only destination of a to-one
// relationship, the first of a to-many one; a relationship the file does not give the object is added.
bool linkInFile(const QString& path, const QString& id, const QByteArray& relationship, bool toOne,
    const QString& destination)
{
    // Edits the text itself, so that a link which the model would refuse can still reach the file.
    // False means that the file could not be read or written or that the object is not in it;
    // nothing is written in the latter case.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // An id is wrapped in braces, which mean repetition in a pattern, hence the escape. The
    // capture holds "/" for an element without members and is empty otherwise.
    const QRegularExpression start(
        QStringLiteral("<object class=\"\\w+\" id=\"%1\"(/?)>").arg(QRegularExpression::escape(id)));
    QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return false;
    if (!match.captured(1).isEmpty()) {
        // An object written without members gets an element to hold them.
        QString opened = match.captured(0);
        opened.replace(QStringLiteral("/>"), QStringLiteral("></object>"));
        text.replace(match.capturedStart(), match.capturedLength(), opened);
        // The element has grown, so the old match's end no longer fits: it lay behind "/>", while
        // members now belong between ">" and "</object>".
        match = start.match(text);
    }
    const int begin = match.capturedEnd();
    // The next closing tag is taken as this object's own, which holds because the files list
    // objects side by side and not inside one another.
    const int end = text.indexOf(QStringLiteral("</object>"), begin);
    if (end < 0)
        return false;
    const QString link = QStringLiteral("<destination>%1</destination>").arg(destination);
    // The lazy capture stops at the first closing tag, and the dot has to match line breaks too,
    // since destinations may stand on lines of their own.
    const QRegularExpression element(
        QStringLiteral("<relationship name=\"%1\">(.*?)</relationship>").arg(QString::fromLatin1(relationship)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch present = element.match(text, begin);
    // The search starts at this object but runs to the end of the file, so it can find a later
    // object's relationship of the same name. A match that starts at or beyond this object's
    // closing tag therefore counts as absent.
    if (present.hasMatch() && present.capturedStart() < end) {
        // Replacing the captured part drops the former destinations; inserting at its start keeps
        // them behind the new one. With A in the file and B asked for, a to-one relationship ends
        // up with B, a to-many one with B, A.
        if (toOne)
            text.replace(present.capturedStart(1), present.capturedLength(1), link);
        else
            text.insert(present.capturedStart(1), link);
    } else {
        text.insert(begin,
            QStringLiteral("<relationship name=\"%1\">%2</relationship>").arg(QString::fromLatin1(relationship), link));
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
}

// The project's object files and project file, each with its contents' digest: what a save writes.
QStringList savedFiles(const QString& project)
{
    // The map is sorted by path, so the lists taken before and after a run compare equal exactly
    // when the same files hold the same contents. Files outside Metadata, such as anything below
    // Build, do not count here; the banks have a check of their own.
    QStringList files;
    const QMap<QString, QByteArray> contents = folderContents(project);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("Metadata/")) || it.key().endsWith(QStringLiteral(".kavro")))
            files.append(it.key() + QLatin1Char(' ') + QString::fromLatin1(it.value().toHex()));
    }
    return files;
}

// A project without a Build folder gives an empty iteration and so false.
bool holdsBuiltBank(const QString& project)
{
    QDirIterator banks(QDir(project).filePath(QStringLiteral("Build")), { QStringLiteral("*.bank") }, QDir::Files,
        QDirIterator::Subdirectories);
    return banks.hasNext();
}

// The output names the link: a line with the file, the object and the relationship, or the file among
// those the open left out (its root object closing a cycle of folders, routing or VCAs).
bool namesTheLink(const QString& out, const QString& file, const QString& id, const QByteArray& relationship)
{
    // The quotes keep one name from matching inside another: "sound" in its quotes is not found in
    // a line about "sounds".
    const QString quoted = QStringLiteral("\"%1\"").arg(QString::fromLatin1(relationship));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (!line.contains(file))
            continue;
        // File, id and relationship have to share one line, so that two unrelated messages cannot
        // add up to a match. The second form names neither object nor relationship; there the
        // file's path followed by " (" at the start of the line is enough.
        if ((line.contains(id) && line.contains(quoted)) || line.startsWith(file + QStringLiteral(" (")))
            return true;
    }
    return false;
}

// The tests read the schema from a model in their own process to work out what to break, while the
// projects they break are opened by the command-line runs.
class ModelCheckCommandLineTest : public ExampleCommandLineTest
{
protected:
    static void SetUpTestSuite() { loadProjectModel(); }

    void SetUp() override
    {
        // The base class prepares its part first; the model is then looked up anew for each test
        // and must be there, since the tests follow the pointer without asking again.
        ExampleCommandLineTest::SetUp();
        model = ModelManager::instance()->currentModel();
        ASSERT_NE(model, nullptr);
    }

    std::vector<CommandLineResult> runAll(const std::vector<QStringList>& runs) const { return runAllCli(runs, 3); }

    // Belongs to the model manager; the fixture never deletes it.
    Model* model = nullptr;
};

} // namespace

// Works in three passes: prepare a broken copy for every case, run the validations, then judge the
// outputs. Each kind gives two cases, one pointed at the owner itself and one at a stranger, so
// the 101 kinds demanded at least make 202 runs. Every case breaks a single link in a single file,
// which ties whatever is reported to that link.
TEST_F(ModelCheckCommandLineTest, EachStoredRelationshipPointedAtItsOwnObjectOrAtAnotherClassFailsNamingIt)
{
    // Read from the example itself with paths relative to it, so the same entries can be looked up
    // in every copy.
    const QList<ExampleObject> objects = exampleObjects(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH));
    const std::vector<StoredKind> kinds = storedKinds(*model, objects);
    // Every embedding, reference and chain the files hold: far more than a handful.
    ASSERT_GT(kinds.size(), size_t(100));
    // An object of another class than the relationship names, from another file.
    const auto strangerFor = [&](const StoredKind& kind) -> const ExampleObject* {
        // The owner's own file is ruled out below, as is any object whose class fits the
        // relationship. The pointer returned leads into the list of objects, which therefore has
        // to stay unchanged while the cases are built.
        const QString wanted = kind.relationship->destinationEntity ? kind.relationship->destinationEntity->name() : QString();
        for (const ExampleObject& object : objects) {
            const Entity* entity = model->entity(object.className);
            if (object.file != kind.owner.file && entity && !entity->isOfType(wanted, true))
                return &object;
        }
        return nullptr;
    };
    struct Case
    {
        std::string what;
        QString project;
        // Kept with native separators, the form in which the output is searched for it.
        QString file;
        QString id;
        QByteArray relationship;
    };
    std::vector<Case> cases;
    std::vector<QStringList> runs;
    // A QTemporaryDir deletes its folder when it is destroyed, so the folders have to outlive the
    // loop that fills them until the runs are over. They are held by pointer because the class
    // cannot be copied into a growing vector.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // One copy of the example whose files every case's copy links, but the file the case edits: validation
    // only reads them (checked after the runs).
    const QTemporaryDir shared;
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), shared.path()));
    // Taken before the first copy is linked, to be compared after the last run.
    const QMap<QString, QByteArray> sharedBefore = folderContents(shared.path());
    for (const StoredKind& kind : kinds) {
        for (bool self : { true, false }) {
            // A relationship linked to its owner tests the cycle, or the class where the owner
            // does not fit it; the stranger always tests the class.
            const ExampleObject* destination = self ? &kind.owner : strangerFor(kind);
            ASSERT_NE(destination, nullptr) << kind.owner.className.toStdString();
            folders.push_back(std::make_unique<QTemporaryDir>());
            const QString project = folders.back()->path();
            ASSERT_TRUE(linkFolder(shared.path(), project));
            const QString file = QDir(project).filePath(kind.owner.file);
            // The file has to become the copy's own before it is edited: writing through the link
            // would change the shared file and with it the projects of all the other cases.
            ASSERT_TRUE(ownFile(file)) << file.toStdString();
            ASSERT_TRUE(linkInFile(file, kind.owner.id, kind.relationship->name,
                kind.relationship->cardinality == Cardinality::ToOne, destination->id))
                << file.toStdString();
            // Case and run are added in the same pass, so results[i] below answers cases[i].
            cases.push_back({ QStringLiteral("%1.%2 at %3 %4")
                                  .arg(kind.owner.className, QString::fromLatin1(kind.relationship->name),
                                      self ? QStringLiteral("itself") : destination->className, destination->id)
                                  .toStdString(),
                project, QDir::toNativeSeparators(file), kind.owner.id, kind.relationship->name });
            runs.push_back({ QStringLiteral("-diagnostic"), exampleProjectFile(project) });
        }
    }
    const std::vector<CommandLineResult> results = runAll(runs);
    // Compared ahead of the single results, since a run that wrote into the shared files could
    // have changed what the other runs read.
    EXPECT_EQ(folderContents(shared.path()), sharedBefore) << "a run wrote into the files the copies share";
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const CommandLineResult& result = results[i];
        // The exit code alone does not tell a link that was found from some other failure, so the
        // text has to name the link too.
        EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
        EXPECT_TRUE(namesTheLink(result.said(), cases[i].file, cases[i].id, cases[i].relationship)) << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("crashed"))) << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
    }
}

// Ten broken links, each under validation, build and script, make thirty runs, every one on a
// fresh copy. The wording tells the kinds of link apart: an object "holds" another in a
// relationship of containment, such as "sounds", and "names" it in a reference, such as "output".
TEST_F(ModelCheckCommandLineTest, SoundsHoldingThemselvesOrEachOtherAndLinksOfTheWrongClassOrCountFailValidationAndBuild)
{
    // The first placeholder takes class and id together, the second the relationship.
    const QString holds = QStringLiteral("the %1 holds itself in \"%2\"");
    const struct
    {
        const char* what;
        // Edits the copy; gives the line expected after the file's path and ": ".
        std::function<QString(const QString& project)> edit;
        // Folder and name find the edited file again, whose path begins the expected line.
        const char* folder;
        const char* name;
    } cases[] = {
        { "a multi sound listing itself",
            [](const QString& p) {
                // The new entry goes in front of the sounds already listed, so the multi sound
                // stays otherwise whole. An edit that fails gives an empty string, which the loop
                // below reports as an example that has changed, not as a missing message.
                const QString birds = namedObjectFile(p, u8text("Event"), u8text("Birds"));
                const QString multi = QStringLiteral("{d8269513-27b6-539b-ad0e-4dce2eff3481}");
                return linkInFile(birds, multi, "sounds", false, multi)
                    ? QStringLiteral("the MultiSound %1 holds itself in \"sounds\"").arg(multi)
                    : QString();
            },
            "Event", "Birds" },
        { "a scatterer whose sound is itself",
            [&](const QString& p) {
                const QString birds = namedObjectFile(p, u8text("Event"), u8text("Birds"));
                // The relationship is to-one, so the scatterer's former sound gives way to the
                // scatterer itself.
                const QString scatterer = QStringLiteral("{7c0f7550-2137-5322-b48a-67b994eec62e}");
                return linkInFile(birds, scatterer, "sound", true, scatterer)
                    ? holds.arg(QStringLiteral("SoundScatterer ") + scatterer, QStringLiteral("sound"))
                    : QString();
            },
            "Event", "Birds" },
        { "a multi sound listing the scatterer whose sound it is",
            [](const QString& p) {
                // One added link is enough for this cycle of two, since the example already has
                // the scatterer hold the multi sound. The message is expected from the side of the
                // added link.
                const QString birds = namedObjectFile(p, u8text("Event"), u8text("Birds"));
                return linkInFile(birds, QStringLiteral("{d8269513-27b6-539b-ad0e-4dce2eff3481}"), "sounds", false,
                           QStringLiteral("{7c0f7550-2137-5322-b48a-67b994eec62e}"))
                    ? QStringLiteral("the MultiSound {d8269513-27b6-539b-ad0e-4dce2eff3481} holds the SoundScatterer "
                                     "{7c0f7550-2137-5322-b48a-67b994eec62e} in \"sounds\", which holds it in turn (a "
                                     "cycle of containment)")
                    : QString();
            },
            "Event", "Birds" },
        { "a snapshot property that automates itself",
            [](const QString& p) {
                // This relationship refers to an object without containing it, hence "names
                // itself" where the sounds above "hold" themselves.
                const QString pause = namedObjectFile(p, u8text("Snapshot"), u8text("Pause Menu"));
                const QString property = QStringLiteral("{761c905b-b59f-5f11-90d7-201b7a07a44b}");
                return linkInFile(pause, property, "automatableObject", true, property)
                    ? QStringLiteral("the SnapshotProperty %1 names itself in \"automatableObject\"").arg(property)
                    : QString();
            },
            "Snapshot", "Pause Menu" },
        { "an event's group bus routed into itself",
            [](const QString& p) {
                const QString birds = namedObjectFile(p, u8text("Event"), u8text("Birds"));
                // The group has a name, which the message puts between class and id; the sounds
                // above are given by class and id alone.
                const QString group = QStringLiteral("{6783c71e-1ddd-55df-9d25-3731000e1e8f}");
                return linkInFile(birds, group, "output", true, group)
                    ? QStringLiteral("the EventMixerGroup \"Audio 1\" %1 names itself in \"output\"").arg(group)
                    : QString();
            },
            "Event", "Birds" },
        { "an event's mixer input routed into an event",
            [](const QString& p) {
                const QString swell = namedObjectFile(p, u8text("Event"), u8text("Swell"));
                // The id is read from the copy's file. An event is no bus, so the link fails by
                // its class and no cycle is involved.
                const QString beep = idOfFile(namedObjectFile(p, u8text("Event"), u8text("Beep")));
                return linkInFile(swell, QStringLiteral("{1524cafb-9c28-529b-966a-9c34699be9c3}"), "output", true, beep)
                    ? QStringLiteral("the MixerInput {1524cafb-9c28-529b-966a-9c34699be9c3} names the Event \"Beep\" %1 "
                                     "in \"output\", which is not of the class MixerGroup")
                          .arg(beep)
                    : QString();
            },
            "Event", "Swell" },
        { "a nested-event instrument naming a group bus",
            [](const QString& p) {
                const QString stinger = namedObjectFile(p, u8text("Event"), u8text("Stinger"));
                // The reverse of the case before: a bus stands where an event is due.
                const QString sfx = idOfFile(namedObjectFile(p, u8text("Group"), u8text("SFX")));
                return linkInFile(stinger, QStringLiteral("{3761f09c-fe59-5281-a95b-622f91876efd}"), "event", true, sfx)
                    ? QStringLiteral("the EventSound {3761f09c-fe59-5281-a95b-622f91876efd} names the MixerGroup \"SFX\" "
                                     "%1 in \"event\", which is not of the class Event")
                          .arg(sfx)
                    : QString();
            },
            "Event", "Stinger" },
        { "an event's bank given as an event",
            [](const QString& p) {
                const QString swell = namedObjectFile(p, u8text("Event"), u8text("Swell"));
                const QString beep = idOfFile(namedObjectFile(p, u8text("Event"), u8text("Beep")));
                // Passing true replaces whatever the relationship listed, so the event is left
                // with the wrong destination alone and no proper bank beside it.
                return linkInFile(swell, idOfFile(swell), "banks", true, beep)
                    ? QStringLiteral("the Event \"Swell\" %1 names the Event \"Beep\" %2 in \"banks\", which is not of "
                                     "the class Bank")
                          .arg(idOfFile(swell), beep)
                    : QString();
            },
            "Event", "Swell" },
        { "an event's mixer input routed into two buses",
            [](const QString& p) {
                // The helper cannot put a second destination into a to-one relationship, so this
                // case edits the text by itself.
                const QString swell = namedObjectFile(p, u8text("Event"), u8text("Swell"));
                const QString music = idOfFile(namedObjectFile(p, u8text("Group"), u8text("Music")));
                QFile file(swell);
                if (!file.open(QIODevice::ReadOnly))
                    return QString();
                QString text = QString::fromUtf8(file.readAll());
                file.close();
                // The group captures everything from the object's opening tag to the end of its
                // first destination. Written back with another destination behind it, the
                // relationship holds two, the original bus and then Music. The white space is left
                // open, so line breaks and indentation do not matter.
                const QRegularExpression output(QStringLiteral(
                    "(<object class=\"MixerInput\" id=\"\\{1524cafb-9c28-529b-966a-9c34699be9c3\\}\">\\s*"
                    "<relationship name=\"output\">\\s*<destination>\\{[^}]*\\}</destination>)"));
                if (!output.match(text).hasMatch())
                    return QString();
                text.replace(output, QStringLiteral("\\1<destination>%1</destination>").arg(music));
                return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0
                    ? QStringLiteral("the MixerInput {1524cafb-9c28-529b-966a-9c34699be9c3} names 2 objects in "
                                     "\"output\", which holds one; the last is kept")
                    : QString();
            },
            "Event", "Swell" },
        { "a sound's audio file given as an event",
            [](const QString& p) {
                // The wrong class again, now for a sound's file: the reference is resolved to a
                // real object of the project, which is an event.
                const QString swell = namedObjectFile(p, u8text("Event"), u8text("Swell"));
                const QString beep = idOfFile(namedObjectFile(p, u8text("Event"), u8text("Beep")));
                return linkInFile(swell, QStringLiteral("{ad54d85a-846b-5776-96e1-fdd675c5e297}"), "audioFile", true, beep)
                    ? QStringLiteral("the SingleSound {ad54d85a-846b-5776-96e1-fdd675c5e297} names the Event \"Beep\" %1 "
                                     "in \"audioFile\", which is not of the class AudioFile")
                          .arg(beep)
                    : QString();
            },
            "Event", "Swell" },
    };
    for (const auto& c : cases) {
        // A script runs on the objects without the links, once the open has named them.
        for (const char* option : { "-diagnostic", "-build", "-script" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            const QString project = copyExample(folder.path());
            // The edit comes before the list of saved files is taken, so that list describes the
            // broken project, and a run that repaired the file on disk would show as a difference.
            const QString expected = c.edit(folder.path());
            ASSERT_FALSE(expected.isEmpty()) << "the example is not as the edit expects";
            // The messages give the path with native separators, so the expected line has to as
            // well.
            const QString file = QDir::toNativeSeparators(namedObjectFile(folder.path(), u8text(c.folder), u8text(c.name)));
            QTemporaryDir scriptFolder;
            const QString script = QDir(scriptFolder.path()).filePath(QStringLiteral("edit.js"));
            // The script creates this file as its one effect. Its presence proves that the script
            // ran, which the exit code would not show, and it lies outside the project.
            const QString ran = QDir(scriptFolder.path()).filePath(QStringLiteral("ran"));
            QFile scriptFile(script);
            ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
            scriptFile.write(QStringLiteral("var f = sarnel.system.getFile('%1'); f.open(sarnel.system.openMode.WriteOnly);"
                                            " f.writeText('ran'); f.close();\n")
                                 .arg(ran)
                                 .toUtf8());
            // Closed before the run, so that the whole script is on the disk when it is read.
            scriptFile.close();
            const QStringList before = savedFiles(folder.path());
            // Guards the comparison at the end: two empty lists would be equal and prove nothing.
            ASSERT_GT(before.size(), 10);
            // Compares the characters; comparing the two pointers would not reliably tell whether
            // the texts are equal.
            const bool scripted = qstrcmp(option, "-script") == 0;
            const CommandLineResult result = runCli(scripted ? QStringList { QString::fromLatin1(option), script, project }
                                                             : QStringList { QString::fromLatin1(option), project });
            // Validation and build fail on the link, while a script run leaves the link out,
            // carries on and ends with 0.
            EXPECT_EQ(result.exitCode, scripted ? 0 : 1) << result.said().toStdString();
            // The line breaks at both ends demand a line of exactly this text, and the count of
            // one also rejects a link that is reported twice.
            const QString named = QStringLiteral("\n%1: %2\n").arg(file, expected);
            EXPECT_EQ(result.said().count(named), 1) << result.said().toStdString();
            // A script run reads every file in full and names the link before the script runs, and says no
            // success (the validation and the build read the event files after the open).
            if (scripted) {
                EXPECT_FALSE(result.said().contains(QStringLiteral("Successfully opened project."))) << result.said().toStdString();
                // The order shows where both lines went to the same stream.
                if (result.out.contains(named)) {
                    EXPECT_LT(result.out.indexOf(named), result.out.indexOf(QStringLiteral("Running script"))) << result.out.toStdString();
                }
                EXPECT_TRUE(QFile::exists(ran)) << result.said().toStdString();
            }
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            EXPECT_FALSE(holdsBuiltBank(folder.path()));
            // Nothing of the project was written.
            EXPECT_EQ(savedFiles(folder.path()), before);
        }
    }
}

// A send feeds its return bus the signal of the bus holding it: a return routed into a bus that sends to
// it, or sending to itself, feeds itself without end. The open leaves the closing link out, naming it;
// validation and the build fail with exit code 1 and write nothing.
TEST_F(ModelCheckCommandLineTest, AReturnBusFedBackThroughASendFailsValidationAndBuildNamingTheLink)
{
    // The send by which Ambience already feeds Reverb in the example.
    const QString sendToReverb = QStringLiteral("{6d16c077-daac-5042-917d-d5f2e34e8f2c}");
    const auto reverb = [](const QString& p) { return namedObjectFile(p, u8text("Return"), u8text("Reverb")); };
    const auto ambience = [](const QString& p) { return namedObjectFile(p, u8text("Group"), u8text("Ambience")); };
    // Builds the way a message presents a named object, for instance MixerReturn "Reverb" followed
    // by its id.
    const auto named = [](const char* kind, const char* name, const QString& id) {
        return QStringLiteral("%1 \"%2\" %3").arg(u8text(kind), u8text(name), id);
    };
    const struct
    {
        const char* what;
        // Edits the project; gives the lines of which one must name the link left out.
        std::function<QStringList(const QString&)> edit;
    } cases[] = {
        { "a return routed into a group that sends to it",
            [&](const QString& p) -> QStringList {
                // The send from Ambience to Reverb exists already, so routing the return's output
                // into Ambience closes the loop with a single edit.
                const QString r = idOfFile(reverb(p)), a = idOfFile(ambience(p));
                if (!linkInFile(reverb(p), r, "output", true, a))
                    return {};
                // Whichever link the walk meets last closes the cycle.
                return { QStringLiteral("%1: the %2 names the %3 in \"output\", which leads back to it through "
                                        "\"output\" (a cycle)")
                             .arg(QDir::toNativeSeparators(reverb(p)), named("MixerReturn", "Reverb", r),
                                 named("MixerGroup", "Ambience", a)),
                    QStringLiteral("%1: the MixerSend %2 of the %3 names the %4 in \"mixerReturn\", which leads back "
                                   "to the %3 (a cycle)")
                        .arg(QDir::toNativeSeparators(ambience(p)), sendToReverb, named("MixerGroup", "Ambience", a),
                            named("MixerReturn", "Reverb", r)) };
            } },
        { "a return that sends to itself",
            [&](const QString& p) -> QStringList {
                const QString path = reverb(p);
                const QString r = idOfFile(path);
                // An id for an object that the example does not have; the edit below adds the
                // object and lists it in the return's file.
                const QString send = QStringLiteral("{0d5e7a11-5e4d-4c1f-9a8b-2f3c4d5e6f70}");
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return {};
                QString text = QString::fromUtf8(file.readAll());
                file.close();
                const QString fader = QStringLiteral("<destination>{0541a84d-dbef-5ee2-8e95-32e2b6f1c172}</destination>");
                // Both places of insertion have to exist before anything is changed. With one
                // missing, the new send would be listed without being defined, or defined without
                // belonging to the bus.
                if (!text.contains(fader) || !text.contains(QStringLiteral("</objects>")))
                    return {};
                // The send joins the list that holds this destination, right behind it, and so
                // becomes part of the return. The object itself follows at the end of the file's
                // objects, with the return as its target.
                text.replace(fader, fader + QStringLiteral("<destination>%1</destination>").arg(send));
                text.replace(QStringLiteral("</objects>"),
                    QStringLiteral("<object class=\"MixerSend\" id=\"%1\"><property name=\"level\"><value>-6</value>"
                                   "</property><relationship name=\"mixerReturn\"><destination>%2</destination>"
                                   "</relationship></object></objects>")
                        .arg(send, r));
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) <= 0)
                    return {};
                return { QStringLiteral("%1: the MixerSend %2 of the %3 names the %3 in \"mixerReturn\", which leads "
                                        "back to it (a cycle)")
                             .arg(QDir::toNativeSeparators(path), send, named("MixerReturn", "Reverb", r)) };
            } },
    };
    for (const auto& c : cases) {
        for (const char* option : { "-diagnostic", "-build" }) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            QTemporaryDir folder;
            const QString project = copyExample(folder.path());
            const QStringList lines = c.edit(folder.path());
            ASSERT_FALSE(lines.isEmpty()) << "the example is not as the edit expects";
            // Taken after the edit, so that it stands for the project as the run finds it.
            const QStringList before = savedFiles(folder.path());
            const CommandLineResult result = runCli({ QString::fromLatin1(option), project });
            EXPECT_EQ(result.exitCode, 1) << result.said().toStdString();
            int named = 0;
            for (const QString& line : lines)
                named += result.said().count(QLatin1Char('\n') + line + QLatin1Char('\n'));
            // The counts of the alternatives are added up. For the first case either line may
            // appear, 1 + 0 or 0 + 1, but both together would give 2: leaving out one link already
            // opens the loop, so a second one must not be dropped.
            EXPECT_EQ(named, 1) << lines.join(QLatin1Char('\n')).toStdString() << "\n" << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("completed successfully"))) << result.said().toStdString();
            EXPECT_FALSE(holdsBuiltBank(folder.path()));
            EXPECT_EQ(savedFiles(folder.path()), before);
        }
    }
}

// A single script run makes all the attempts on one open project and then saves it; a second run
// validates and builds what was saved. A link that slipped through would thus show twice, in the
// script's report and in the later check.
TEST_F(ModelCheckCommandLineTest, AScriptIsRefusedEveryLinkThatMakesACycleAndItsSaveOpensAgain)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder.path());
    const QList<ExampleObject> objects = exampleObjects(folder.path());
    // Each relationship of the example's classes whose destination class admits the object itself, from
    // the schema: linked to its own object it makes a cycle.
    QStringList attempts;
    QSet<QString> seen;
    for (const ExampleObject& object : objects) {
        const Entity* entity = model->entity(object.className);
        // Singletons are left out of the attempts made from the schema.
        if (!entity || entity->isSingleton())
            continue;
        for (const RelationshipDescription* relationship : entity->relationships()) {
            const QString key = object.className + QLatin1Char('.') + QString::fromLatin1(relationship->name);
            // Keeps relationships that can point at an object of the same class, so that a refusal
            // comes from the cycle and not from the class. Unlike the cases made for the files,
            // these include relationships that are not stored.
            if (seen.contains(key) || !relationship->destinationEntity
                || !entity->isOfType(relationship->destinationEntity->name(), true))
                continue;
            seen.insert(key);
            // One JavaScript array for each attempt: object, relationship, destination. The first
            // placeholder stands twice, so object and destination are the same id.
            attempts.append(QStringLiteral("['%1', '%2', '%1']").arg(object.id, QString::fromLatin1(relationship->name)));
        }
    }
    // Keeps the test from passing on next to nothing if the objects or the schema were not read
    // properly.
    ASSERT_GE(attempts.size(), 8);
    const auto id = [&](const char* folderName, const char* name) {
        return idOfFile(namedObjectFile(folder.path(), u8text(folderName), u8text(name)));
    };
    // Links between two objects that close a cycle: routing SFX into Vehicles (routed into SFX), a folder
    // into the folder it holds, a multi sound into the scatterer that holds it.
    const QStringList pairs = {
        QStringLiteral("['%1', 'output', '%2']").arg(id("Group", "SFX"), id("Group", "Vehicles")),
        QStringLiteral("['%1', 'folder', '%2']").arg(id("EventFolder", "SFX"), id("EventFolder", "Footsteps")),
        QStringLiteral("['%1', 'items', '%2']").arg(id("EventFolder", "Footsteps"), id("EventFolder", "SFX")),
        QStringLiteral("['{d8269513-27b6-539b-ad0e-4dce2eff3481}', 'sounds', '{7c0f7550-2137-5322-b48a-67b994eec62e}']"),
        // The return bus into a group that sends to it.
        QStringLiteral("['%1', 'output', '%2']").arg(id("Return", "Reverb"), id("Group", "Ambience")),
        QStringLiteral("['%1', 'input', '%2']").arg(id("Group", "Ambience"), id("Return", "Reverb")),
    };
    // Two quotes in a row mean an empty id, so an object that was not found stops the test here
    // and not as a puzzling script error.
    for (const QString& pair : pairs)
        ASSERT_FALSE(pair.contains(QStringLiteral("''"))) << pair.toStdString();
    attempts += pairs;
    const QString report = QDir(userData.path()).filePath(QStringLiteral("report.txt"));
    const QString script = QDir(userData.path()).filePath(QStringLiteral("links.js"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each attempt is caught by itself, so a refusal does not end the script. Its line gives the
    // three parts, the change in the number of destinations and the answer, for instance "{a}
    // output {b} 0 refused: The ...". The zero matters: it shows that a refused call left nothing
    // behind. The result of the save makes the last line.
    file.write(QStringLiteral(
        "var attempts = [%1];\n"
        "var lines = [];\n"
        "attempts.forEach(function (a) {\n"
        "    var from = sarnel.project.lookup(a[0]), to = sarnel.project.lookup(a[2]);\n"
        "    var before = from.relationships[a[1]].destinations.length;\n"
        "    var answer;\n"
        "    try { from.relationships[a[1]].add(to); answer = 'accepted'; } catch (e) { answer = 'refused: ' + e.message; }\n"
        "    lines.push(a.join(' ') + ' ' + (from.relationships[a[1]].destinations.length - before) + ' ' + answer);\n"
        "});\n"
        "lines.push('saved: ' + sarnel.project.save());\n"
        "var f = sarnel.system.getFile('%2'); f.open(sarnel.system.openMode.WriteOnly); f.writeText(lines.join('\\n')); f.close();\n")
                   .arg(attempts.join(QStringLiteral(", ")), report)
                   .toUtf8());
    file.close();
    const CommandLineResult ran = runCli({ QStringLiteral("-script"), script, project });
    // The refusals were caught inside the script, so the run itself counts as a success.
    EXPECT_EQ(ran.exitCode, 0) << ran.said().toStdString();
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << ran.said().toStdString();
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
    // One line for each attempt and one for the save. A smaller number means that the script broke
    // off on the way.
    ASSERT_EQ(lines.size(), attempts.size() + 1) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines.mid(0, attempts.size())) {
        SCOPED_TRACE(line.toStdString());
        // Refused with its reason, and nothing linked.
        EXPECT_TRUE(line.contains(QStringLiteral(" 0 refused: The ")));
        EXPECT_TRUE(line.contains(QStringLiteral("cycle")) || line.contains(QStringLiteral("itself"))
            || line.contains(QStringLiteral("singleton")));
    }
    // The refusals must not keep the project from being saved.
    EXPECT_EQ(lines.last(), QStringLiteral("saved: true"));
    // What the script saved opens, validates and builds.
    const CommandLineResult checked = runCli({ QStringLiteral("-diagnostic"), QStringLiteral("-build"), project });
    EXPECT_EQ(checked.exitCode, 0) << checked.said().toStdString();
    EXPECT_TRUE(checked.said().contains(QStringLiteral("Build completed successfully."))) << checked.said().toStdString();
}
