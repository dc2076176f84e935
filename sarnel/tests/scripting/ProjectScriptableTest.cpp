// sarnel.project: looking objects up, creating them, the schema description, importing audio.
#include "ScriptTestSupport.h"
#include "../app/BadImportFiles.h"

#include "AudioBin/MasterAssetFolder.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "Model.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

namespace {

// A short 16-bit mono PCM WAV file of silence.
void writeWav(const QString& path)
{
    // ASSERT_TRUE can stand here only because the function returns void. On failure it leaves just
    // this function, and the calling test runs on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 frames = 4410;
    // One mono 16-bit frame takes 2 bytes, so 4410 frames make 8820 bytes, a tenth of a second at
    // 44100 Hz.
    const quint32 dataBytes = frames * 2;
    // writeRawData adds nothing to the four characters. Streaming a C string with << would put its
    // length in front and spoil the header.
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus the samples, here 8856.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk size 16, PCM, one channel, 44100 frames a second, 88200 bytes a second
    // (44100 * 2), 2 bytes a frame, 16 bits a sample. The fields depend on each other, so a change
    // of format must change them together.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < frames; ++i)
        out << qint16(0);
}

// Adds nothing to the base fixture and only gives these tests a suite name of their own.
class ProjectScriptableTest : public ScriptProjectTest
{
};

} // namespace

TEST_F(ProjectScriptableTest, LookupFindsObjectsByIdWithOrWithoutBraces)
{
    // The text has braces around it. The second case strips them with mid(1, size - 2) and still
    // expects the braced form back from `id`, so the lookup takes both forms but the property has
    // one.
    const QString id = dataSet->workspace()->id().toString();
    const struct
    {
        QString script;
        QString expected;
    } cases[] = {
        { QStringLiteral("sarnel.project.lookup('%1').entity").arg(id), QStringLiteral("Workspace") },
        { QStringLiteral("sarnel.project.lookup('%1').id").arg(id.mid(1, id.size() - 2)), id },
        { QStringLiteral("String(sarnel.project.lookup('event:/Music/Theme'))"), QStringLiteral("null") },
        { QStringLiteral("String(sarnel.project.lookup('%1'))").arg(QUuid::createUuid().toString()), QStringLiteral("null") },
        { QStringLiteral("sarnel.project.workspace.id"), id },
        { QStringLiteral("sarnel.project.filePath"), QString() },
    };
    // A path that names nothing in this project and a freshly made id both give null; a failed
    // lookup does not throw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        EXPECT_EQ(evaluate(c.script), c.expected);
    }
}

TEST_F(ProjectScriptableTest, CreateMakesCompleteObjectsOfConcreteEntitiesOnly)
{
    // The cases run in order in one script engine: the first declares `e`, and the next two read
    // it. A script that throws comes back from evaluate() as text starting with "throw: ", which
    // is how the refusals are compared. Entity names are case-sensitive, so 'event' is refused
    // although 'Event' works.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        { "var e = sarnel.project.create('Event'); e.name = 'Boom'; e.entity + ' ' + e.name + ' ' + (e.mixer !== null)",
            "Event Boom true" },
        { "e.folder.id === sarnel.project.workspace.masterEventFolder.id", "true" },
        { "sarnel.project.lookup(e.id).name", "Boom" },
        { "sarnel.project.create('event')", "throw: Error: sarnel.project.create expects a valid entity name." },
        { "sarnel.project.create('WorkspaceItem')", "throw: Error: sarnel.project.create cannot create an abstract entity." },
        { "sarnel.project.create('Mixer')", "throw: Error: sarnel.project.create cannot create a singleton entity." },
        { "sarnel.project.create('AudioSettings')", "throw: Error: sarnel.project.create cannot create a singleton entity." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected));
    }
    // A global entity that is no singleton, when the schema has one.
    for (Entity* entity : dataSet->model()->entities()) {
        // Singleton and abstract entities are left out because they are refused with messages of
        // their own, as in the table above. The first match is enough; with no match, nothing is
        // checked here.
        if (entity->isGlobal() && !entity->isSingleton() && !entity->isAbstract()) {
            EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.create('%1')").arg(entity->name())),
                QStringLiteral("throw: Error: sarnel.project.create cannot create a global entity."));
            break;
        }
    }
}

// The description is made when a script first reads it: the entities' functions are there before, and every
// read gives the one description, whose changes a script made stay.
TEST_F(ProjectScriptableTest, TheModelIsOneDescriptionWhoseEntityFunctionsComeBeforeItsFirstRead)
{
    // Has to be the first evaluation of the test: it reaches the functions through Entity and does
    // not touch `model`, whose first read would make the description.
    EXPECT_EQ(evaluate(QStringLiteral("typeof sarnel.project.Entity.findInstances + ' '"
                                      " + typeof sarnel.project.Entity.singletonInstance")),
        QStringLiteral("function function"));
    // `mark` is an extra property put on the description as a probe. Were the description built
    // anew on each read, the comparison would be false and the mark would be lost by the next
    // evaluation.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.model.Tag.mark = 7; sarnel.project.model === sarnel.project.model")),
        QStringLiteral("true"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.model.Tag.mark + ' ' + typeof sarnel.project.model.Tag.findInstances")),
        QStringLiteral("7 function"));
}

TEST_F(ProjectScriptableTest, TheModelDescribesEveryEntity)
{
    Entity* tag = dataSet->model()->entity(QStringLiteral("Tag"));
    ASSERT_NE(tag, nullptr);
    // One entity's text begins with its flags, then gives each property and relationship a line of
    // its own. It has no line break at the end, unlike an entry in the text of the whole model
    // below.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.model.Tag.document()")),
        QStringLiteral("superEntities: [WorkspaceItem], isAbstract: false, isGlobal: false, isSingleton: false"
                       "\n  - property name: name, dataType: String, defaultValue: "
                       "\n  - relationship name: folder, cardinality: ToOne, destinationType: Folder, isRequired: true"
                       "\n  - relationship name: events, cardinality: ToMany, destinationType: Event, isRequired: false"));
    // Entities in name order, each entry ending with a line break.
    QStringList names = dataSet->model()->entities().keys();
    // Sorted here so that the expected text does not depend on the order in which the container
    // gives its keys.
    std::sort(names.begin(), names.end());
    // The loop collects the model's own enumerable properties, so `document`, which is also
    // reached on the model, must not show up among them. The order of the names is checked along
    // with their number.
    EXPECT_EQ(evaluate(QStringLiteral("var n = []; for (var k in sarnel.project.model) if (sarnel.project.model.hasOwnProperty(k)) n.push(k); n.join(',')")),
        names.join(QLatin1Char(',')));
    const QString document = evaluate(QStringLiteral("sarnel.project.model.document()"));
    EXPECT_TRUE(document.startsWith(names.first() + QStringLiteral(": superEntities: "))) << qPrintable(document.left(200));
    EXPECT_TRUE(document.endsWith(QLatin1Char('\n')));
    // With MultilineOption, ^ matches at the start of every line. Property and relationship lines
    // start with two spaces and do not match, so each entity counts once.
    EXPECT_EQ(document.count(QRegularExpression(QStringLiteral("^\\w+: superEntities: "), QRegularExpression::MultilineOption)),
        names.size());
}

TEST_F(ProjectScriptableTest, EntityNativesFindInstancesAndSingletons)
{
    // Order matters here too: the fifth case makes two tags, keeps them in `t` and expects to find
    // exactly 2, so no earlier case may create one. Both tags have WorkspaceItem as super entity,
    // yet WorkspaceItem.findInstances() gives 0: instances of derived entities are not counted.
    // With t[0] as the search context neither tag is found, not even the context itself.
    const struct
    {
        const char* script;
        QString expected;
    } cases[] = {
        { "sarnel.project.model.Workspace.singletonInstance().id", dataSet->workspace()->id().toString() },
        { "sarnel.project.model.Tag.singletonInstance()", QStringLiteral("throw: Error: Entity 'Tag' is not a singleton.") },
        { "sarnel.project.model.Mixer.singletonInstance(1)",
            QStringLiteral("throw: Error: Entity.singletonInstance expects 0 arguments: .") },
        { "sarnel.project.model.Tag.findInstances.call({})",
            QStringLiteral("throw: Error: Entity.findInstances called from an invalid context.") },
        { "var t = [sarnel.project.create('Tag'), sarnel.project.create('Tag')];"
          "sarnel.project.model.Tag.findInstances().length",
            QStringLiteral("2") },
        { "sarnel.project.model.WorkspaceItem.findInstances().length", QStringLiteral("0") },
        { "sarnel.project.model.Tag.findInstances(5)",
            QStringLiteral("throw: Error: The searchContext passed is not a valid managed object.") },
        { "sarnel.project.model.Tag.findInstances(t[0]).length", QStringLiteral("0") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), c.expected);
    }
}

TEST_F(ProjectScriptableTest, ImportAudioFileTakesPathsBelowTheAssetsFolder)
{
    auto* assets = qobject_cast<MasterAssetFolder*>(dataSet->workspace()->masterAssetFolder());
    ASSERT_NE(assets, nullptr);
    const QDir folder = assets->assetFileSystem()->sourceDirectory();
    ASSERT_TRUE(folder.mkpath(QStringLiteral("Music")));
    // Written straight into the assets folder, so the import finds the file already in place under
    // the relative path 'Music/theme.wav'.
    writeWav(folder.filePath(QStringLiteral("Music/theme.wav")));
    // The listener has to be connected before the first import, because `imported` is later used
    // to count the signals.
    evaluate(QStringLiteral("var imported = []; sarnel.project.audioFileImported.connect(function(a) { imported.push(a.entity); });"));
    EXPECT_EQ(evaluate(QStringLiteral("var a = sarnel.project.importAudioFile('Music/./theme.wav'); a.entity")), QStringLiteral("AudioFile"));
    // Both spellings reduce to the same asset path. The second import makes no new audio file: it
    // returns another script wrapper (a === b is false) of the same object (the ids are equal).
    EXPECT_EQ(evaluate(QStringLiteral("var b = sarnel.project.importAudioFile('Music//theme.wav'); (a === b) + ' ' + (a.id === b.id)")),
        QStringLiteral("false true"));
    // Two imports but one entry: the signal is sent for the audio file that was made, not for the
    // repeated import.
    EXPECT_EQ(evaluate(QStringLiteral("imported.join()")), QStringLiteral("AudioFile"));
    // The prelude's asset members reach the audio file through its entity's super entities.
    EXPECT_EQ(evaluate(QStringLiteral("a.getAssetPath()")), QStringLiteral("Music/theme.wav"));
    EXPECT_EQ(evaluate(QStringLiteral("a.setAssetPath('')")),
        QStringLiteral("throw: Error: Asset_setAssetPath() must be called with a valid path"));
    // The '..' is resolved before the file is looked for, so the message names missing.wav
    // directly in the assets folder, without 'Music'.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.importAudioFile('Music/../missing.wav')")),
        QStringLiteral("throw: Error: The file path '%1' does not exist.").arg(folder.filePath(QStringLiteral("missing.wav"))));
}

// An object file cannot store the characters XML leaves out of its text (the control characters but tab, line
// feed and carriage return), so an audio file is never given a path holding one: the import of such a file, from
// inside the assets folder or from outside it, and the rename are refused with the reason, and the project still
// saves. Line feed and tab, which a file stores, are imported.
TEST_F(ProjectScriptableTest, AnAudioFileIsNeverGivenAPathAProjectFileCannotStore)
{
    auto* assets = qobject_cast<MasterAssetFolder*>(dataSet->workspace()->masterAssetFolder());
    ASSERT_NE(assets, nullptr);
    const QDir folder = assets->assetFileSystem()->sourceDirectory();
    ASSERT_TRUE(folder.mkpath(QStringLiteral("Music")));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeWav(folder.filePath(QStringLiteral("Music/kept.wav")));
    // `kept` is the audio file that the loop tries to rename. It must be imported before the count
    // is taken, so that `before` includes it.
    ASSERT_EQ(evaluate(QStringLiteral("var kept = sarnel.project.importAudioFile('Music/kept.wav'); kept.getAssetPath()")),
        QStringLiteral("Music/kept.wav"));
    const QString count = QStringLiteral("sarnel.project.model.AudioFile.findInstances().length");
    const int before = evaluate(count).toInt();
    QVector<char16_t> refused;
    // Starts at 1 because a file name cannot hold a null character. Of the 31 values up to 0x1F
    // three are skipped, which leaves 28 to be refused.
    for (char16_t c = 1; c < 0x20; ++c) {
        if (c != u'\t' && c != u'\n' && c != u'\r')
            refused.append(c);
    }
    for (int i = 0; i < refused.size(); ++i) {
        const char16_t c = refused[i];
        const QString name = QStringLiteral("a%1b.wav").arg(QChar(c));
        SCOPED_TRACE(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toStdString());
        // The code is written as four upper-case hex digits, so 0x1b becomes "U+001B". The text
        // stops before the position, which differs between the inside and the outside path.
        const QString reason
            = QStringLiteral("the control character U+%1 at character ").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        // The file is really there in both places, so a refusal cannot come from a missing file
        // and has to come from its name.
        writeWav(folder.filePath(QStringLiteral("Music/") + name));
        writeWav(QDir(outside.path()).filePath(name));
        // Handing the paths over as global properties keeps the control characters out of the
        // script source, where they would need escaping.
        engine()->globalObject().setProperty(QStringLiteral("inside"), QStringLiteral("Music/") + name);
        engine()->globalObject().setProperty(QStringLiteral("outside"), QDir(outside.path()).filePath(name));
        for (const char* script : { "sarnel.project.importAudioFile(inside)", "sarnel.project.importAudioFile(outside)",
                 "kept.setAssetPath(inside)" }) {
            SCOPED_TRACE(script);
            const QString result = evaluate(QString::fromUtf8(script));
            // Start, middle and end are compared separately because the path and the position in
            // between change with each case.
            EXPECT_TRUE(result.startsWith(QStringLiteral("throw: Error: "))) << qPrintable(result);
            EXPECT_TRUE(result.contains(reason)) << qPrintable(result);
            EXPECT_TRUE(result.endsWith(QStringLiteral(", which a project file cannot store."))) << qPrintable(result);
        }
        // The refused imports made no object, and the refused rename left the old path in place.
        EXPECT_EQ(evaluate(count).toInt(), before);
        EXPECT_EQ(evaluate(QStringLiteral("kept.getAssetPath()")), QStringLiteral("Music/kept.wav"));
        // Nothing was copied into the assets folder: it holds the kept file and those written here.
        EXPECT_FALSE(QFile::exists(folder.filePath(name)));
        // Music holds kept.wav and one file more for each pass: 2 files when i is 0, 3 when i is
        // 1. A copy made there by the outside import would push the number up.
        EXPECT_EQ(QDir(folder.filePath(QStringLiteral("Music"))).entryList(QDir::Files).size(), 1 + i + 1);
    }
    for (const QString& name : { QStringLiteral("a\tb.wav"), QStringLiteral("a\nb.wav") }) {
        writeWav(QDir(outside.path()).filePath(name));
        engine()->globalObject().setProperty(QStringLiteral("outside"), QDir(outside.path()).filePath(name));
        // A file imported from outside gets its bare name as asset path, so it lands at the top of
        // the assets folder.
        EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.importAudioFile(outside).getAssetPath()")), name);
    }
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    engine()->globalObject().setProperty(QStringLiteral("target"), target.filePath(QStringLiteral("Saved.kavro")));
    // Saving is the final proof: the names with a tab and a line feed are now part of the project,
    // and it must still be written without a message box.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.saveProject(sarnel.project, function() { return null; }, target)")),
        QStringLiteral("true"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
}

// What undo keeps for a redo (an object deleted, or one whose creation was undone) is no part of
// the project: lists leave it out and an edit of it is refused, until a redo or undo brings it back.
TEST_F(ProjectScriptableTest, ListsAndEditsHoldLiveObjectsOnly)
{
    UndoStack* undo = dataSet->undoStack();
    // The macro scope lives until the lambda returns, after the script has run, so all edits of
    // one call become a single undo step.
    const auto inMacro = [this](const char* script) {
        UndoMacroScope macro(QStringLiteral("Script Action"));
        return evaluate(QString::fromUtf8(script));
    };
    // `kept` and `tag` get a step of their own, so undoing the later creation of `made` leaves
    // them alive.
    inMacro("var kept = sarnel.project.create('Event'); kept.name = 'Kept'; var tag = sarnel.project.create('Tag');");
    const QString count = QStringLiteral("sarnel.project.model.Event.findInstances().length");
    const QString before = evaluate(count);
    EXPECT_EQ(inMacro("var made = sarnel.project.create('Event'); made.name = 'Made'; made.name"), QStringLiteral("Made"));
    EXPECT_EQ(evaluate(count).toInt(), before.toInt() + 1);

    // `gone` names the object that is dead when the edit runs. An edit can also start at a live
    // object, as when `tag` adds `made` to its events, and is refused all the same.
    const struct
    {
        const char* gone;
        const char* edit;
    } edits[] = {
        { "made", "made.name = 'X'" },
        { "made", "made.properties.name.setValue('X')" },
        { "made", "made.relationships.tags.add(tag)" },
        { "made", "tag.relationships.events.add(made)" },
        { "kept", "kept.name = 'X'" },
        { "kept", "kept.relationships.tags.add(tag)" },
    };
    // Runs just the edits meant for the object that is gone; the others would succeed, since their
    // object is still alive. The message has the object's name in its middle, so only its start
    // and end are compared.
    const auto refusedEdits = [&](const char* gone) {
        for (const auto& e : edits) {
            if (qstrcmp(e.gone, gone) != 0)
                continue;
            SCOPED_TRACE(e.edit);
            const QString result = inMacro(e.edit);
            EXPECT_TRUE(result.startsWith(QStringLiteral("throw: Error: Cannot modify object '"))) << qPrintable(result);
            EXPECT_TRUE(result.endsWith(QStringLiteral("': it has been deleted from the project."))) << qPrintable(result);
        }
    };

    // The creation undone.
    const int steps = undo->count();
    undo->undo();
    EXPECT_EQ(evaluate(count), before);
    // The script variable outlives the undone creation. Its wrapper still answers `isValid` with
    // false instead of throwing.
    EXPECT_EQ(evaluate(QStringLiteral("made.isValid")), QStringLiteral("false"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.model.Event.findInstances().filter(function(e) {"
                                      " return !e.isValid; }).length")),
        QStringLiteral("0"));
    refusedEdits("made");
    EXPECT_EQ(undo->count(), steps) << "a refused edit makes no undo step";
    // Redo brings back the same object, so the old variable `made` can be edited again without a
    // new lookup.
    undo->redo();
    EXPECT_EQ(evaluate(count).toInt(), before.toInt() + 1);
    EXPECT_EQ(inMacro("made.name = 'Again'; made.name"), QStringLiteral("Again"));

    // Deleted by a script, then brought back by undo.
    inMacro("kept.nullify()");
    // Searched by name rather than by count: indexOf gives -1 when 'Kept' is not in the list.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.model.Event.findInstances().map(function(e) {"
                                      " return e.name; }).indexOf('Kept')")),
        QStringLiteral("-1"));
    refusedEdits("kept");
    // The newest step is the one made by nullify(), as the refused edits added none, so a single
    // undo brings `kept` back.
    undo->undo();
    EXPECT_EQ(inMacro("kept.name = 'Back'; sarnel.project.model.Event.findInstances().map(function(e) {"
                      " return e.name; }).indexOf('Back') >= 0"),
        QStringLiteral("true"));
}

// A script's import reads the file's header where every import does: a file that cannot be read, has more channels
// than a sound, is no audio or does not read as audio throws its reason and makes nothing; one cut short is taken.
TEST_F(ProjectScriptableTest, AnImportOfAFileItCannotTakeWellThrowsItsReason)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString count = QStringLiteral("sarnel.project.model.AudioFile.findInstances().length");
    for (const bad_import_files::BadFile& bad : bad_import_files::badFiles()) {
        SCOPED_TRACE(bad.what);
        const QString path = QDir(outside.path()).filePath(bad.name);
        ASSERT_TRUE(bad.make(path));
        // Read anew for each file, because files that are taken add to the count as the loop goes
        // on.
        const int before = evaluate(count).toInt();
        engine()->globalObject().setProperty(QStringLiteral("path"), path);
        // When the import throws, `f.entity` is never reached and the result is the error text.
        // When it succeeds, the result is the entity's name.
        const QString result = evaluate(QStringLiteral("var f = sarnel.project.importAudioFile(path); f.entity"));
        if (bad.imported) {
            EXPECT_EQ(result, QStringLiteral("AudioFile"));
            EXPECT_EQ(evaluate(count).toInt(), before + 1);
        } else {
            // Both values go into one arg() call, which fills the places in a single pass. With
            // two chained calls, a '%2' inside the path would be replaced as well.
            EXPECT_EQ(result, QStringLiteral("throw: Error: Cannot import \"%1\": %2.").arg(path, bad.said));
            EXPECT_EQ(evaluate(count).toInt(), before);
        }
    }
}
