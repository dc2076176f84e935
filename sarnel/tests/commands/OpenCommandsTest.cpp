/*
 * Checks which editor, window or outside program each open command picks for a selection, and
 * which selections it turns down. Tests build model objects through the fixture, run a command,
 * then look at one of three traces: the editor's current event, the window requests caught by an
 * event filter, or a record file written by a small shell script that stands in for the sample
 * editor. The settings object and the command's launcher are shared by the whole process, so a
 * test that changes them puts them back once the command has run.
 */
#include "CommandsTestSupport.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "AssetBrowser/AssetCommands.h"
#include "Commands/OpenCommands.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorSettings.h"
#include "EditorView.h"
#include "Model/MixerInput.h"
#include "Model/Sound.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window requests sent while it lives: id, window type, window and arguments.
class WindowRequestLog : public QObject
{
public:
    // Filtering on the shared context catches requests without opening real windows' contents for
    // inspection; the destructor takes the filter off again, so a log sees just the requests of
    // its own scope.
    WindowRequestLog() { WorkspaceWindowContext::instance()->installEventFilter(this); }
    ~WindowRequestLog() override { WorkspaceWindowContext::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other event types pass by unrecorded. A request adds one entry to both lists, with a
        // null selection where it carries none, so index i in one list matches index i in the
        // other.
        if (event->type() == workspaceWindowEventType()) {
            const auto* sent = static_cast<WorkspaceWindowEvent*>(event);
            requests << sent->request();
            // The selection model lives only while the request is delivered.
            auto* selection = sent->value(QStringLiteral("setBrowserCurrentAndSelection"),
                                      sent->value(QStringLiteral("setEventSelection"),
                                          sent->value(QStringLiteral("setAssetBrowserCurrentAndSelection"))))
                                  .value<ManagedObjectSelectionModel*>();
            selected << (selection ? selection->current() : nullptr);
        }
        // The base filter returns false, so the request still reaches its receiver; the log
        // observes and doesn't swallow.
        return QObject::eventFilter(watched, event);
    }
    QList<WorkspaceWindowEventRequest> requests;
    QList<ManagedObject*> selected;
};

} // namespace

// Adds the two helpers that the tests need on disk: an imported audio file, and an executable that
// reports its arguments.
class OpenCommandsTest : public CommandsTest
{
protected:
    AudioFile* importedFile(const QString& path)
    {
        // The file has to be written first, because the commands look at the disk as well as the
        // model. A failed write gives null, which callers assert on.
        if (!writeFile(path))
            return nullptr;
        return make<AudioFile>("AudioFile", path);
    }
    // A sample editor that writes each argument it gets on a line of the record file.
    static QString recordingEditor(const QTemporaryDir& folder, const QString& record)
    {
        const QString editor = QDir(folder.path()).filePath(QStringLiteral("editor"));
        QFile program(editor);
        if (!program.open(QIODevice::WriteOnly))
            return QString();
        // Arguments are collected in a ".part" file that is renamed at the end. The tests poll for
        // the final name, so they can't read a half-written record.
        program.write(QStringLiteral(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\nmv '%1.part' '%1'\n")
                          .arg(record)
                          .toUtf8());
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // that is still open for writing.
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        return editor;
    }
};

TEST_F(OpenCommandsTest, OpenPushesTheNestedEventOfOneInstrumentIntoItsEditor)
{
    Event* outer = newEvent(QStringLiteral("Outer"));
    Event* inner = newEvent(QStringLiteral("Inner"));
    // Two instruments that play the same inner event, so the refusal of the pair below is due to
    // their number and not to differing targets.
    EventSound* nested = player(outer, inner);
    EventSound* other = player(outer, inner);
    EditorView view(nullptr);
    auto* editor = new EditorWidget(&view, &view);
    editor->setRootObject(outer);
    ASSERT_NE(editor->currentContext(), nullptr);
    EXPECT_EQ(editor->currentEvent(), outer);

    // Each refusal breaks one condition: no editor context, more than one instrument, and an
    // object that is an event rather than an instrument playing one.
    EXPECT_FALSE(OpenHereCommand({ nested }, nullptr).canExecute());
    EXPECT_FALSE(OpenHereCommand({ nested, other }, editor->currentContext()).canExecute());
    EXPECT_FALSE(OpenHereCommand({ outer }, editor->currentContext()).canExecute());
    OpenHereCommand open({ nested }, editor->currentContext());
    EXPECT_EQ(open.text(), "Open");
    ASSERT_TRUE(open.canExecute());
    open.execute();
    // The same widget moved from outer to inner, so the command navigated in place.
    EXPECT_EQ(editor->currentEvent(), inner);
}

TEST_F(OpenCommandsTest, ObjectsOpenInTheWindowKindThatEditsWhatTheyStandFor)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* inner = newEvent(QStringLiteral("Echo"));
    EventSound* nested = player(event, inner);
    AudioFile* file = importedFile(QStringLiteral("shot.wav"));
    ASSERT_NE(file, nullptr);
    SingleSound* sound = soundOf(event, file);
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    const WorkspaceWindowEventScope scope(workspace());

    // The selected column is what the new window should highlight, which is often not the object
    // given. The nested instrument leads to inner, the bus back to its event, and the sound to its
    // audio file on the Assets tab.
    const struct
    {
        const char* what;
        ManagedObject* object;
        int windowType;
        const char* tab;
        ManagedObject* selected;
    } cases[] = {
        { "event", event, WorkspaceWindow::EventEditor, "Events", event },
        { "nested-event instrument", nested, WorkspaceWindow::EventEditor, "Events", inner },
        { "event input bus", event->mixerInput(), WorkspaceWindow::EventEditor, "Events", event },
        { "single sound", sound, WorkspaceWindow::EventEditor, "Assets", file },
        { "snapshot", snapshot, WorkspaceWindow::Mixer, "Snapshots", snapshot },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenInWindowCommand command(c.object, scope);
        EXPECT_EQ(command.text(), "Open in New Window");
        ASSERT_TRUE(command.canExecute());
        // A fresh log for each case starts empty, so a size of 1 means this one execution sent
        // exactly one request.
        WindowRequestLog log;
        command.execute();
        ASSERT_EQ(log.requests.size(), 1);
        EXPECT_EQ(log.requests.first().id, int(WorkspaceWindowEventRequest::OpenWindow));
        EXPECT_EQ(log.requests.first().windowType, c.windowType);
        EXPECT_EQ(log.requests.first().value(QStringLiteral("switchToBrowserTab")).toString(),
            QString::fromLatin1(c.tab));
        EXPECT_EQ(log.selected.first(), c.selected);
    }
    // A group track has no window kind to open in, and a null object is refused instead of being
    // dereferenced.
    EXPECT_FALSE(OpenInWindowCommand(event->groupTracks().first(), scope).canExecute());
    EXPECT_FALSE(OpenInWindowCommand(nullptr, scope).canExecute());

    // An event's menu offers the kinds; choosing the mixer selects the event's bus on the
    // routing tab.
    QWidget parent;
    OpenInWindowCommand command(event, scope);
    // For an event the action carries a submenu, while the command's own text above is for the
    // direct form. The widget is declared before the action and outlives its use here.
    QAction* action = command.createAction(&parent);
    ASSERT_NE(action->menu(), nullptr);
    EXPECT_EQ(action->text(), "Open Event in...");
    QStringList texts;
    for (QAction* entry : action->menu()->actions())
        texts << entry->text();
    EXPECT_EQ(texts, QStringList({ "New Event Editor", "New Mixer" }));
    WindowRequestLog log;
    // Index 1 is "New Mixer", as the list of texts just confirmed; triggering the entry must send
    // the request without a call to execute().
    action->menu()->actions().at(1)->trigger();
    ASSERT_EQ(log.requests.size(), 1);
    EXPECT_EQ(log.requests.first().windowType, int(WorkspaceWindow::Mixer));
    EXPECT_EQ(log.requests.first().value(QStringLiteral("switchToBrowserTab")).toString(), "Routing");
    EXPECT_EQ(log.selected.first(), event->mixerInput());
}

TEST_F(OpenCommandsTest, TheSampleEditorProgramGetsEachAudioFileAsOneArgumentAndNeverAScript)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString record = QDir(tools.path()).filePath(QStringLiteral("arguments.txt"));
    const QString editor = recordingEditor(tools, record);
    ASSERT_FALSE(editor.isEmpty());
    // Spaces, a semicolon and "$(y)" would be split or expanded if the path went through a shell
    // command line. Passed as one argument, the name arrives unchanged.
    AudioFile* odd = importedFile(QStringLiteral("a b; rm -rf x $(y).wav"));
    ASSERT_NE(odd, nullptr);
    AudioFile* missing = importedFile(QStringLiteral("gone.wav"));
    ASSERT_NE(missing, nullptr);
    // The model object stays while its file goes, which leaves an asset that can be selected but
    // not opened.
    ASSERT_TRUE(QFile::remove(missing->absoluteFilePath()));
    Event* event = newEvent(QStringLiteral("Shot"));
    SingleSound* sound = soundOf(event, odd);
    const QString script = QDir(tools.path()).filePath(QStringLiteral("run.sh"));
    // The temporary creates an empty file and closes it at the end of the statement, so the
    // refusal of the script below can't be put down to a missing file.
    QFile(script).open(QIODevice::WriteOnly);

    // One object without an audio file is enough to refuse the whole list, although the sound
    // alone is accepted further down.
    EXPECT_FALSE(OpenInExternalEditorCommand(QList<ManagedObject*> { sound, event }).canExecute());
    EXPECT_FALSE(OpenInExternalEditorCommand(QList<ManagedObject*> { missing }).canExecute());
    EXPECT_FALSE(OpenInExternalEditorCommand(QStringList { script }).canExecute());
    EXPECT_FALSE(OpenInExternalEditorCommand(QList<ManagedObject*>()).canExecute());

    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->setSampleEditor(editor);
    OpenInExternalEditorCommand open(QList<ManagedObject*> { sound });
    ASSERT_TRUE(open.canExecute());
    open.execute();
    // The settings are shared with later tests, so the program is reset before the wait, whose
    // assertion may leave the test early.
    settings->setSampleEditor(QString());
    // The script runs as a separate process, so its record turns up some time after execute()
    // returns; the wait gives it up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The script writes one line per argument, so a single path and a single newline prove one
    // argument. A name split at its spaces would give several lines.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), odd->absoluteFilePath() + QLatin1Char('\n'));
}

TEST_F(OpenCommandsTest, TheFileManagerShowsTheFileOfOneSoundOrAsset)
{
    AudioFile* file = importedFile(QStringLiteral("shot.wav"));
    ASSERT_NE(file, nullptr);
    Event* event = newEvent(QStringLiteral("Shot"));
    SingleSound* sound = soundOf(event, file);
    // A sound and its asset lead to the same file, while the master folder leads to the assets
    // directory itself.
    EXPECT_EQ(OpenInFileSystemCommand(sound).pathToReveal(), file->absoluteFilePath());
    EXPECT_EQ(OpenInFileSystemCommand(file).pathToReveal(), file->absoluteFilePath());
    EXPECT_EQ(OpenInFileSystemCommand(master).pathToReveal(), assets().absolutePath());
    // Two objects are refused even though both stand for the same file: the rule counts objects,
    // not paths.
    EXPECT_FALSE(OpenInFileSystemCommand(QList<ManagedObject*> { file, sound }).canExecute());
    EXPECT_FALSE(OpenInFileSystemCommand(event).canExecute());
    // The same sound was accepted a moment ago, so this shows that the command tests for the file
    // on disk at the time it is asked.
    ASSERT_TRUE(QFile::remove(file->absoluteFilePath()));
    EXPECT_FALSE(OpenInFileSystemCommand(sound).canExecute());
}

TEST_F(OpenCommandsTest, UnderSourceControlTheFileIsCheckedOutBeforeItOpens)
{
    AudioFile* file = importedFile(QStringLiteral("shot.wav"));
    ASSERT_NE(file, nullptr);
    auto* provider = new FakeSourceControlProvider;
    // The held list keeps a counted reference, so the provider stays alive while the project and
    // the lambda below use its plain pointer.
    held.append(ManagedObjectPtr(provider));
    provider->initialize(
        project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(), Entity::Generic);
    // The flag is set by hand so that the fake counts as initialized without a connection to a
    // server.
    provider->initializedFlag = true;
    project->setSourceControlProvider(provider);
    QStringList launched;
    // The launcher replaces starting a real program and captures local variables by reference, so
    // it must be removed before this function returns.
    OpenInExternalEditorCommand::setLauncher([&](const QString&, const QStringList& arguments) {
        // The checkout came first.
        launched << provider->calls.filter(QStringLiteral("checkout")) << arguments;
        return true;
    });
    OpenInExternalEditorCommand open(QList<ManagedObject*> { file });
    ASSERT_TRUE(open.canExecute());
    open.execute();
    // The launcher is static and would otherwise outlive the variables it refers to.
    OpenInExternalEditorCommand::setLauncher({});
    // The order carries the proof: the checkout call is copied at launch time, giving "checkout
    // <path>" and then "<path>". A checkout made after the launch would leave just the second
    // entry.
    EXPECT_EQ(launched,
        QStringList({ QStringLiteral("checkout ") + file->absoluteFilePath(), file->absoluteFilePath() }));
}

TEST_F(OpenCommandsTest, ADoubleClickOpensInPlaceElseInAWindow)
{
    Event* outer = newEvent(QStringLiteral("Outer"));
    Event* inner = newEvent(QStringLiteral("Inner"));
    EventSound* nested = player(outer, inner);
    AudioFile* file = importedFile(QStringLiteral("shot.wav"));
    ASSERT_NE(file, nullptr);
    SingleSound* sound = soundOf(outer, file);
    EditorView view(nullptr);
    auto* editor = new EditorWidget(&view, &view);
    editor->setRootObject(outer);
    const WorkspaceWindowEventScope scope(workspace());

    // This log spans the whole test, so its size is a running count: 0 after the nested event, 1
    // after the sound, 2 after the new window, and still 2 after the external editor.
    WindowRequestLog log;
    EXPECT_TRUE(openWithPreferredMethod(nested, scope, editor->currentContext()));
    EXPECT_EQ(editor->currentEvent(), inner);
    // Opening in place must win over a window, so no request may have been sent.
    EXPECT_TRUE(log.requests.isEmpty());
    // The sound's audio file, by the default preference in the current window's asset browser.
    EXPECT_TRUE(openWithPreferredMethod(sound, scope, editor->currentContext()));
    ASSERT_EQ(log.requests.size(), 1);
    EXPECT_EQ(log.requests.first().windowType, int(WorkspaceWindow::EventEditor));
    EXPECT_EQ(log.selected.first(), file);
    // With nothing to open, the function reports false and sends no request, as the next count of
    // 2 confirms.
    EXPECT_FALSE(openWithPreferredMethod(nullptr, scope, editor->currentContext()));

    // "New window" opens the audio bin; "External sample editor" hands the file to the editor.
    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The preference is stored as an index: 0 is the default used above, 1 the new window and 2
    // the external editor.
    settings->setPropertyValue("preferredOpenItemMethod", 1);
    EXPECT_TRUE(openWithPreferredMethod(sound, scope, editor->currentContext()));
    ASSERT_EQ(log.requests.size(), 2);
    EXPECT_EQ(log.requests.last().windowType, int(WorkspaceWindow::AudioBin));
    EXPECT_EQ(log.selected.last(), file);

    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString record = QDir(tools.path()).filePath(QStringLiteral("arguments.txt"));
    settings->setSampleEditor(recordingEditor(tools, record));
    settings->setPropertyValue("preferredOpenItemMethod", 2);
    // The result is kept in a variable so that both settings are restored before any check on it.
    const bool opened = openWithPreferredMethod(sound, scope, editor->currentContext());
    settings->setPropertyValue("preferredOpenItemMethod", 0);
    settings->setSampleEditor(QString());
    EXPECT_TRUE(opened);
    // The external route bypasses the windows altogether, so the count hasn't moved.
    EXPECT_EQ(log.requests.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 10000));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), file->absoluteFilePath() + QLatin1Char('\n'));
}
