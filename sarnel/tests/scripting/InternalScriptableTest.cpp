// sarnel._internal: folders and files, undo macros and steps, and the asset members.
#include "ScriptTestSupport.h"

#include "AppStyleProperties.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "ScriptServer.h"
#include "Scripting/ScriptConversions.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Runs script text through evaluate() and compares the returned string, where an uncaught script
// error arrives as "throw: " followed by the error. The fixture builds a small folder tree in a
// temporary directory and hands its path to scripts as the global base. Tests that touch the
// project also check the C++ side through dataSet, so a script result and the model state it
// caused are seen together. Script variables stay alive between evaluate() calls of one test, so
// later statements depend on earlier ones and cannot be reordered freely.
class InternalScriptableTest : public ScriptProjectTest
{
protected:
    // The inherited set-up has to run first, because the engine that receives the global at the
    // end belongs to the inherited part of the fixture.
    void SetUp() override
    {
        ScriptProjectTest::SetUp();
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so nothing is
        // written below a directory that could not be made.
        ASSERT_TRUE(files.isValid());
        base = QDir(files.path());
        // Each file holds its own relative path as its content, which the comparison test relies
        // on: a.txt is 5 bytes long and sub/deeper/y.txt 16. The dot files are there on purpose:
        // .hidden.txt fits '*.txt' but must stay out of the listings, and empty/.keep makes a
        // folder that only looks empty.
        for (const char* path : { "b.txt", "a.txt", "c.log", "sub/x.txt", "sub/deeper/y.txt", "empty/.keep", ".hidden.txt" }) {
            // The parent folder must exist before the file is written. For a top-level name it is
            // the base folder itself, and mkpath() also succeeds on a folder that is already
            // there.
            QDir().mkpath(QFileInfo(base.filePath(QString::fromLatin1(path))).absolutePath());
            writeFile(base, QString::fromLatin1(path), QString::fromLatin1(path));
        }
        engine()->globalObject().setProperty(QStringLiteral("base"), base.absolutePath());
    }

    // Removes the folder and everything below it when the fixture object is destroyed, so files
    // that a test adds or copies need no clean-up of their own. The QDir below is only a path and
    // owns nothing.
    QTemporaryDir files;
    QDir base;
};

} // namespace

TEST_F(InternalScriptableTest, FindFilesWalksFoldersFlatOrNested)
{
    // The third argument turns on descending into subfolders, the fourth chooses a flat list of
    // relative paths over nested arrays. In the nested case n is a.txt, b.txt and the array for
    // sub, whose path is its own name; n[2][0] is the array for deeper and n[2][1] is x.txt. The
    // length of 3 also shows that the folder empty, which has no match, gets no array. With the
    // later arguments left out the entries are absolute, cleaned paths, and the result carries the
    // searched folder as path.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        { "sarnel._internal.findFiles(base, '*.txt', false, true, false).join()", "a.txt,b.txt" },
        { "sarnel._internal.findFiles(base, '*.txt', true, true, false).join()", "a.txt,b.txt,sub/deeper/y.txt,sub/x.txt" },
        { "var n = sarnel._internal.findFiles(base, '*.txt', true, false, false); n.length + ' ' + n[2].path + ' ' + n[2][0].path + ' ' + n[2][1]",
            "3 sub deeper x.txt" },
        { "sarnel._internal.findFiles(base + '/./sub', 'x*')[0] === base + '/sub/x.txt'", "true" },
        { "sarnel._internal.findFiles(base).path === base", "true" },
    };
    for (const auto& c : cases) {
        // The cases share one expectation line, so the trace is what tells which script failed.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromLatin1(c.script)), QString::fromLatin1(c.expected));
    }
}

// The steps build on each other: the folder copied first is the one that rmDir() then refuses and
// finally removes.
TEST_F(InternalScriptableTest, FoldersAreCopiedIntoEmptyPlacesAndRemoved)
{
    // The destination holds nothing but .keep, so this shows that a hidden file is enough to make
    // a folder count as not empty.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.copyDir(base + '/sub', base + '/empty')")),
        QStringLiteral("throw: Error: Destination directory \"%1/empty\" is not empty.").arg(base.absolutePath()));
    // Neither copy nor copy/of exists yet; the missing parents are made along the way, and the
    // check that follows looks at a file two levels down to prove that subfolders are copied too.
    evaluate(QStringLiteral("sarnel._internal.copyDir(base + '/sub', base + '/copy/of/sub')"));
    EXPECT_TRUE(QFile::exists(base.filePath(QStringLiteral("copy/of/sub/deeper/y.txt"))));
    // Without the second argument a folder that still has content is refused. It stays untouched,
    // which the next call needs.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/copy')")),
        QStringLiteral("throw: Error: Failed to remove directory \"%1/copy\"").arg(base.absolutePath()));
    // Passing true removes the folder together with its content.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/copy', true)")), QStringLiteral("undefined"));
    EXPECT_FALSE(QFileInfo::exists(base.filePath(QStringLiteral("copy"))));
    // A folder that does not exist is no error, so callers need not test for it first.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.rmDir(base + '/never')")), QStringLiteral("undefined"));

    // Same bytes as a.txt under another name: the comparison looks at content, not at names.
    writeFile(base, QStringLiteral("same.txt"), QStringLiteral("a.txt"));
    // Same length as a.txt but different in the last two bytes but one apart from nothing else:
    // "a.txt" against "a.tXx" differs at the fourth and the fifth byte, which gives the 2 expected
    // below.
    writeFile(base, QStringLiteral("other.txt"), QStringLiteral("a.tXx"));
    const struct
    {
        // Equal files give 0 and files of equal length the number of differing bytes. With unequal
        // lengths the result is the first size minus the second: 5 - 16 = -11 for
        // sub/deeper/y.txt. A negative result therefore cannot be mistaken for a count of bytes.
        const char* second;
        const char* expected;
    } comparisons[] = { { "same.txt", "0" }, { "other.txt", "2" }, { "sub/deeper/y.txt", "-11" } };
    for (const auto& c : comparisons) {
        SCOPED_TRACE(c.second);
        // The result is stored in r before both files are closed, and r stands last because the
        // value of the last expression is what evaluate() returns.
        EXPECT_EQ(evaluate(QStringLiteral("var f1 = sarnel.system.getFile(base + '/a.txt'); f1.open(1);"
                                          "var f2 = sarnel.system.getFile(base + '/%1'); f2.open(1);"
                                          "var r = sarnel._internal.compare(f1, f2); f1.close(); f2.close(); r")
                               .arg(QLatin1String(c.second))),
            QString::fromLatin1(c.expected));
    }
    // Two violations in one call: the first file was never opened and the second argument is no
    // file at all. The same message covers both.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.compare(sarnel.system.getFile(base + '/a.txt'), 5)")),
        QStringLiteral("throw: Error: compare() must be passed 2 file objects that are open for reading"));
}

// Shows the difference between the two ways to run a script: evaluate() runs the text bare, while
// ScriptServer::evaluateInput() runs it inside an undo macro. The macro functions need such a
// scope, whereas undo() is refused within one.
TEST_F(InternalScriptableTest, ScriptsNameTheirOwnUndoStepsAndWalkTheStack)
{
    // No macro surrounds a bare evaluate(), so there is nothing that either function could replace
    // or close.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.beginUndoMacro('Mine', false)")),
        QStringLiteral("throw: Error: Failed to beginUndoMacro() as no macro scope exists"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.endUndoMacro()")),
        QStringLiteral("throw: Error: Failed to endUndoMacro() as no macro scope exists"));

    ScriptServer* server = ScriptServer::instance();
    UndoStack* undo = dataSet->undoStack();
    // The closing 1 gives the reply a fixed value. The variable t is still there for the later
    // calls, both through the server and through evaluate().
    EXPECT_EQ(server->evaluateInput(QStringLiteral("var t = sarnel.project.create('Tag'); t.name = 'one'; 1")),
        QStringLiteral("out(): 1\r\n\r\n"));
    // Taken after the tag was created and named, so that step is not part of the difference
    // measured below.
    const int before = undo->count();
    // The script closes the macro the server opened around it and opens one with its own name. A
    // second beginUndoMacro() fails while that one is open; the script catches the error and
    // returns its message, so the run ends normally and the rename is kept.
    EXPECT_EQ(server->evaluateInput(QStringLiteral(
                  "sarnel._internal.endUndoMacro(); sarnel._internal.beginUndoMacro('Renamed by script', false);"
                  "t.name = 'two'; var again = false; try { sarnel._internal.beginUndoMacro('x', false); } catch (e) { again = e.message; } again")),
        QStringLiteral("out(): Failed to beginUndoMacro() for \"x\"\r\n\r\n"));
    // Exactly one step is added. The server's macro, closed before any edit was made, leaves no
    // empty step behind.
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Renamed by script"));

    // The index is read before and after the undo, so the difference of 1 is one step back, and
    // the name returns from two to one in the same step.
    EXPECT_EQ(evaluate(QStringLiteral("var i = sarnel._internal.undoStackIndex(); sarnel._internal.undo(); [i - sarnel._internal.undoStackIndex(), t.name].join()")),
        QStringLiteral("1,one"));
    // The project may be named explicitly; the calls above leave it out and act on the same stack.
    // The value two proves that the step just undone was applied again.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.redo(sarnel.project); t.name")), QStringLiteral("two"));
    // An argument that is given but is no project object throws instead of falling back to the
    // current project.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.undo('project')")), QStringLiteral("throw: Error: undo() expects a project object"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.undoStackIndex(5)")),
        QStringLiteral("throw: Error: undoStackIndex() expects a project object"));
    // The text runs inside the server's macro here, and the stack cannot move while a macro is
    // open. The refusal arrives as an error() reply rather than the "throw: " text of evaluate().
    EXPECT_EQ(server->evaluateInput(QStringLiteral("sarnel._internal.undo()")),
        QStringLiteral("error(): Error: Unable to undo while in an undo macro.\r\n\r\n"));
}

TEST_F(InternalScriptableTest, AssetsAnswerTheirPathThroughThePrelude)
{
    evaluate(QStringLiteral("var tag = sarnel.project.create('Tag');"));
    // Borrowing the function with call() puts a Tag in the place of this, which reaches the type
    // check that a normal member call on an asset would pass.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.Asset_getAssetPath.call(tag)")),
        QStringLiteral("throw: Error: Asset_getAssetPath() must be called on an Asset"));
    // The master folder passes the asset check and is refused by a second one. The message carries
    // the internal function's name, which shows that the member getAssetPath() forwards to it.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.workspace.masterAssetFolder.getAssetPath()")),
        QStringLiteral("throw: Error: Asset_getAssetPath() cannot be called on a MasterAssetFolder"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel.project.workspace.masterAssetFolder.setAssetPath('x')")),
        QStringLiteral("throw: Error: Asset_setAssetPath() cannot be called on a MasterAssetFolder"));
}


TEST_F(InternalScriptableTest, FlagsEnterAndLeaveTheApplicationPropertyTable)
{
    evaluate(QStringLiteral("sarnel._internal.setFlag('Script.TestFlag', 'on')"));
    // The fallback "absent" tells a missing entry apart from a stored one, so this line and the
    // last one prove that the value was put in and that null takes the entry out again.
    EXPECT_EQ(appStyleStringOr(QStringLiteral("Script.TestFlag"), QStringLiteral("absent")), QStringLiteral("on"));
    evaluate(QStringLiteral("sarnel._internal.setFlag('Script.TestFlag', null)"));
    EXPECT_EQ(appStyleStringOr(QStringLiteral("Script.TestFlag"), QStringLiteral("absent")), QStringLiteral("absent"));
}

TEST_F(InternalScriptableTest, BankFoldersReportTheirCountsAndTheFirstFailure)
{
    // No bank in the folder: nothing to do, and nothing failed.
    const struct
    {
        // The folder is full of other files at this point, so the zero counts also show that files
        // which are not banks are passed over. Master.bank may only be written after this loop, or
        // it would be picked up here.
        const char* script;
        const char* expected;
    } cases[] = {
        { "sarnel._internal.extractBankDir(base)", "Extracted 0 banks" },
        { "sarnel._internal.repackBankDir(base)", "Repacked 0 banks" },
        { "sarnel._internal.reconstructBankDir(base)", "Reconstructed 0 banks into 0 assets" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromLatin1(c.script)), QString::fromLatin1(c.expected));
    }
    // A file that is no bank fails its load, and the script error names it with the runtime's text.
    writeFile(base, QStringLiteral("Master.bank"), QStringLiteral("RIFF"));
    // The reason is taken from ZEVO_ErrorString() instead of being typed out, so the test follows
    // the runtime's own wording. Both texts go in through a single arg() call, which keeps a
    // percent sign in the path from being read as a placeholder.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.extractBankDir(base)")),
        QStringLiteral("throw: Error: The bank \"%1\" could not be loaded: %2")
            .arg(QDir::toNativeSeparators(base.absoluteFilePath(QStringLiteral("Master.bank"))),
                QString::fromUtf8(ZEVO_ErrorString(ZEVO_ERR_FORMAT))));
}

TEST_F(InternalScriptableTest, ProjectsAreSavedThroughTheSaveCommandAndRefusedWithoutAProject)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    // Only the path is handed over; no file exists there yet.
    engine()->globalObject().setProperty(QStringLiteral("target"), target.filePath(QStringLiteral("Saved.kavro")));
    // Something that is not a project gives false rather than an error, unlike undo() and
    // createPluginEffect(), which throw.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.saveProject(5) + ' ' + sarnel._internal.buildProject(null)")),
        QStringLiteral("false false"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.saveProject(sarnel.project, function() { return null; }, target)")),
        QStringLiteral("true"));
    // The requested path was Saved.kavro directly in the target folder. Saving puts a folder with
    // the file's base name in between, so the project ends up in Saved/Saved.kavro.
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Saved/Saved.kavro"))));
    // The open project moves along: its path is the file really written, not the one that was
    // asked for.
    EXPECT_EQ(dataSet->workspace()->projectPath(), target.filePath(QStringLiteral("Saved/Saved.kavro")));
}

TEST_F(InternalScriptableTest, ObjectsAreDeletedCopiedAndPastedAsOneScriptPasteStep)
{
    // The folder travels as an id string, and the script looks it up itself to get a wrapper.
    const QString folder = dataSet->workspace()->masterEventFolder()->id().toString();
    engine()->globalObject().setProperty(QStringLiteral("folderId"), folder);
    evaluate(QStringLiteral("var folder = sarnel.project.lookup(folderId);"
                            "var kick = sarnel.project.create('Event'); kick.name = 'Kick'; kick.folder = folder;"
                            "var snare = sarnel.project.create('Event'); snare.name = 'Snare'; snare.folder = folder;"));
    // The operands are evaluated from left to right, so destroy() has run before isValid is read.
    // The wrapper of the deleted object can still be asked and answers false, and its sibling in
    // the same folder is untouched.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.destroy(snare) + ' ' + snare.isValid + ' ' + kick.isValid")),
        QStringLiteral("true false true"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.destroy(null)")), QStringLiteral("false"));

    // The clipboard is shared with everything else in the process, so it is emptied to make sure
    // that the refusal below comes from missing data. The target folder is valid in that call.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.pasteTo(folder)")),
        QStringLiteral("throw: Error: pasteTo() could be completed completed as the clipboard does not contain valid "
                       "ManagedObject mime data"));
    // An empty selection copies nothing and reports false.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.copy([])")), QStringLiteral("false"));
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.copy(kick)")), QStringLiteral("true"));
    // The clipboard now holds the kick, so this time only the target can be the reason for the
    // refusal.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.pasteTo(5)")),
        QStringLiteral("throw: Error: pasteTo() could be completed as no valid paste target could be generated from the given arguments"));

    UndoStack* stack = dataSet->undoStack();
    // Serves twice: as the count to compare with, and as the index of the new step, because steps
    // are numbered from 0.
    const int before = stack->count();
    // The paste returns an array of the new objects. The copy has an id of its own and lies in the
    // folder that was given as the target.
    EXPECT_EQ(evaluate(QStringLiteral("var pasted = sarnel._internal.pasteTo(folder);"
                                      "pasted.length + ' ' + pasted[0].entity + ' ' + (pasted[0].id !== kick.id) + ' ' + pasted[0].folder.id")),
        QStringLiteral("1 Event true %1").arg(folder));
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), QStringLiteral("Script Paste"));
    // One undo takes back the whole paste. The original was not part of that step and stays valid.
    stack->undo();
    EXPECT_EQ(evaluate(QStringLiteral("pasted[0].isValid + ' ' + kick.isValid")), QStringLiteral("false true"));
    // The copies on the clipboard go before the project, as when a project closes.
    QGuiApplication::clipboard()->clear();
}

TEST_F(InternalScriptableTest, ValuesOfPropertiesBusesEventsAndParameters)
{
    auto* mixer = qobject_cast<Mixer*>(dataSet->workspace()->mixer());
    ASSERT_NE(mixer, nullptr);
    MixerMaster* master = mixer->masterBus();
    ASSERT_NE(master, nullptr);
    // The master bus is handed over as an id string, like the folder in the paste test, and looked
    // up by the script.
    engine()->globalObject().setProperty(QStringLiteral("masterId"), master->id().toString());
    evaluate(QStringLiteral("var master = sarnel.project.lookup(masterId);"
                            "var e = sarnel.project.create('Event'); e.name = 'Engine';"));

    // Most of these calls get a real object of the wrong kind, such as a bus where an event is
    // needed, so it is the type check that answers and not a null test. The plug-in name is looked
    // up only after the project argument has been accepted.
    const struct
    {
        const char* script;
        const char* expected;
    } refusals[] = {
        { "sarnel._internal.playbackValue(null)", "throw: Error: playbackValue() must be passed a ManagedProperty" },
        { "sarnel._internal.meterData(e)", "throw: Error: meterData() must be passed a MixerBus" },
        { "sarnel._internal.Event_get3DAttributes.call(master)", "throw: Error: Event_get3DAttributes() must be called on an Event" },
        { "sarnel._internal.Event_set3DAttributes.call(master, {})", "throw: Error: Event_set3DAttributes() must be called on an Event" },
        { "sarnel._internal.Parameter_getRuler.call(e)", "throw: Error: Parameter_getRuler() must be called on an Parameter" },
        { "sarnel._internal.createPluginEffect(5, 'Gain')", "throw: Error: createPluginEffect() expects a project object" },
        { "sarnel._internal.createPluginEffect(sarnel.project, 'No Such Plugin')",
            "throw: Error: Can't find Plugin info for \"No Such Plugin\"" },
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromLatin1(c.script)), QString::fromLatin1(c.expected));
    }

    // A plug-in linked into the tool, made as an effect of the project with its plug-in record.
    EXPECT_EQ(evaluate(QStringLiteral("var fx = sarnel._internal.createPluginEffect(sarnel.project, 'McDSP ML1 Limiter');"
                                      "fx.entity + ' ' + fx.plugin.entity + ' ' + (fx.id !== sarnel._internal.createPluginEffect(sarnel.project, 'McDSP ML1 Limiter').id)")),
        QStringLiteral("PluginEffect Plugin true"));

    // No playback is running, and the property answers with the name the event was given.
    EXPECT_EQ(evaluate(QStringLiteral("sarnel._internal.playbackValue(e.properties.name)")), QStringLiteral("Engine"));

    // A bus reports levels only while something meters it.
    EXPECT_EQ(evaluate(QStringLiteral("String(sarnel._internal.meterData(master))")), QStringLiteral("null"));
    // From here until destroyMeterData() the bus has meter data, which turns the null seen above
    // into a record.
    MixerBusMeterData* meter = master->createMeterData();
    ASSERT_NE(meter, nullptr);
    // The input stays all zero and only the output is filled in, so the levels the script sees can
    // come from nowhere but the output record.
    MixerBusMeterData::Record input = MixerBusMeterData::zeroRecord();
    MixerBusMeterData::Record output = MixerBusMeterData::zeroRecord();
    output.numchannels = 2;
    // The four levels are powers of two or sums of them, which a float holds exactly. They
    // therefore print as 0.25 or 0.75 without a rounding tail and can be compared as text.
    output.rmslevel[0] = 0.25f;
    output.rmslevel[1] = 0.5f;
    output.peaklevel[0] = 0.75f;
    output.peaklevel[1] = 1.0f;
    meter->setMeteringInfo(input, output);
    // The arrays have as many entries as numchannels says, here 2.
    EXPECT_EQ(evaluate(QStringLiteral("var m = sarnel._internal.meterData(master);"
                                      "m.numchannels + ' ' + m.rmslevel.length + ' ' + m.rmslevel.join() + ' ' + m.peaklevel.join()")),
        QStringLiteral("2 2 0.25,0.5 0.75,1"));
    // Ends the metering begun above, so the bus goes back to reporting no levels.
    master->destroyMeterData();

    // The event's audition position, through the members the prelude gives events.
    auto* event = qobject_cast<Event*>(managedObjectFromScriptValue(engine()->globalObject().property(QStringLiteral("e"))));
    // The script made this event, so the wrapper has to be turned back into the C++ object before
    // its runtime side can be read. Both pointers are checked because the lines below go through
    // them.
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event->runtimeEvent(), nullptr);
    // Four different values make a mix-up of two members visible. The distance of 0 is the edge
    // case: an elevation worked out from height and distance would have nothing to divide by.
    EXPECT_EQ(evaluate(QStringLiteral("e.set3DAttributes({ radialDistance: 0, azimuth: 90, height: 2, rotation: 45 });"
                                      "var a = e.get3DAttributes(); [a.radialDistance, a.azimuth, a.height, a.rotation].join()")),
        QStringLiteral("0,90,2,45"));
    // Without a distance the elevation is level, not undefined.
    EXPECT_EQ(event->runtimeEvent()->attributes3D().elevation, 0.0f);

    // The timeline's ruler, wrapped for scripts.
    EXPECT_EQ(evaluate(QStringLiteral("var t = e.timeline; var r = sarnel._internal.Parameter_getRuler.call(t);"
                                      "typeof r.step")),
        QStringLiteral("function"));
}
