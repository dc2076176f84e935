/*
 * Decides how a selected project object is opened and carries it out. A double-click goes through
 * openWithPreferredMethod, which tries the commands in turn and runs the first that can execute.
 * Opening in place pushes a nested event into the current editor; opening in a window first maps
 * the selection to the object it stands for, then sends a workspace window event with the window
 * type, an optional window and what to show there. Menu entries and direct execution meet in
 * openInWindow, so both build their requests the same way.
 */
#include "OpenCommands.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioFile.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorSettings.h"
#include "Entity.h"
#include "EntityKind.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/MixerInput.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotModule.h"
#include "Model/Sound.h"
#include "ProjectRecovery.h"
#include "Workspace/WorkspaceWindow.h"

#include <QMenu>

namespace {

// The open preference: 0 the current window, 1 a new window, 2 the external sample editor.
int preferredOpenMethod()
{
    EditorSettings* settings = EditorSettings::instance();
    // A missing settings object, entity or property counts as 0, so callers need no check of their
    // own.
    if (!settings || !settings->entity()
        || !settings->entity()->propertyDescription("preferredOpenItemMethod"))
        return 0;
    return settings->intPropertyValue("preferredOpenItemMethod");
}

} // namespace

OpenHereCommand::OpenHereCommand(
    const QList<ManagedObject*>& objects, EditorContext* context, QObject* parent)
    : SelectionCommand(objects, parent)
    , mContext(context)
{
}

QString OpenHereCommand::text() const
{
    return tr("Open");
}

bool OpenHereCommand::canExecute() const
{
    if (!mContext || objects().size() != 1)
        return false;
    // qobject_cast also accepts subclasses, so a SnapshotModule that passes as an EventSound has
    // to be ruled out explicitly.
    ManagedObject* object = objects().first();
    return qobject_cast<EventSound*>(object) && !qobject_cast<SnapshotModule*>(object)
        && !isInvalidObject(object);
}

void OpenHereCommand::doExecute()
{
    // mContext is a QPointer and turns null when the context is destroyed, so it is tested again
    // here instead of relying on an earlier canExecute.
    EditorWidget* editor = mContext ? mContext->editorWidget() : nullptr;
    if (!editor)
        return;
    for (ManagedObject* object : objects()) {
        if (auto* sound = qobject_cast<EventSound*>(object); sound && sound->nestedEvent())
            editor->pushObject(sound->nestedEvent());
    }
}

OpenInWindowCommand::OpenInWindowCommand(
    ManagedObject* object, const WorkspaceWindowEventScope& scope, QObject* parent)
    : SelectionCommand(object, parent)
    , mScope(scope)
{
}

QString OpenInWindowCommand::text() const
{
    return QStringLiteral("Open in New Window");
}

// Maps the one selected object to what a window can show. Sounds, tracks and mixer inputs lead on
// to the file or event behind them, which may be null; canExecute then refuses. For example, a
// track whose bus is a MixerInput gives that input's event, while a track on another kind of bus
// gives null.
ManagedObject* OpenInWindowCommand::target() const
{
    if (objects().size() != 1)
        return nullptr;
    ManagedObject* object = objects().first();
    if (qobject_cast<Event*>(object) || isOfEntity(object, "ProfilerSession"))
        return object;
    if (auto* sound = qobject_cast<SingleSound*>(object))
        return sound->audioFile();
    if (auto* sound = qobject_cast<EventSound*>(object))
        return sound->nestedEvent();
    if (auto* track = qobject_cast<AudioTrack*>(object)) {
        auto* input = qobject_cast<MixerInput*>(track->bus());
        return input ? input->eventObject() : nullptr;
    }
    if (auto* input = qobject_cast<MixerInput*>(object))
        return input->eventObject();
    if (isOfEntity(object, "AudioTable"))
        return object;
    return nullptr;
}

bool OpenInWindowCommand::canExecute() const
{
    // The target is judged, not the selected object: a valid sound whose audio file is invalid
    // cannot be opened.
    ManagedObject* found = target();
    return found && !isInvalidObject(found);
}

OpenInWindowAction* OpenInWindowCommand::addWindowAction(
    QObject* parent, const QString& text, int windowType, WorkspaceWindow* window)
{
    auto* action = new OpenInWindowAction(text, windowType, window, parent);
    // A QMenu parent gets the entry at once. With another parent the action is just returned, and
    // the caller has to place it.
    if (auto* menu = qobject_cast<QMenu*>(parent))
        menu->addAction(action);
    connect(action, &QAction::triggered, this, &OpenInWindowCommand::executeForSender);
    return action;
}

QAction* OpenInWindowCommand::windowChoiceAction(
    int windowType, const QString& menuTitle, const QString& singleText, QWidget* parent)
{
    QList<WorkspaceWindow*> windows = WorkspaceWindowContext::instance()->windowsOfType(windowType, target());
    // Taking out the scope's own window leaves just the others to choose from. With two other
    // mixers the submenu holds two names, a separator and "New Window"; with none, a single entry
    // replaces the submenu.
    windows.removeAll(mScope.window);
    if (windows.isEmpty())
        return addWindowAction(parent, singleText, windowType, nullptr);
    auto* menu = new QMenu(menuTitle, parent);
    for (WorkspaceWindow* window : windows)
        addWindowAction(menu, window->displayName(false), windowType, window);
    menu->addSeparator();
    addWindowAction(menu, QStringLiteral("New Window"), windowType, nullptr);
    return menu->menuAction();
}

QAction* OpenInWindowCommand::createAction(QObject* parent)
{
    auto* widget = qobject_cast<QWidget*>(parent);
    ManagedObject* found = target();
    // Snapshot is tested before Event, so that a snapshot that also casts to Event still gets the
    // mixer choice and not the event menu.
    if (qobject_cast<Snapshot*>(found))
        return windowChoiceAction(WorkspaceWindow::Mixer, tr("Open in..."), tr("Open in Mixer"), widget);
    if (qobject_cast<Event*>(found) || isOfEntity(found, "ProfilerSession")) {
        auto* menu = new QMenu(tr("Open Event in..."), widget);
        // When no other window is open, windowChoiceAction has already put its entry into this
        // menu. Adding it again does not duplicate it, because a widget moves an action it already
        // holds to the new place.
        menu->addAction(windowChoiceAction(
            WorkspaceWindow::EventEditor, tr("Event Editor"), tr("New Event Editor"), menu));
        menu->addAction(windowChoiceAction(WorkspaceWindow::Mixer, tr("Mixer"), tr("New Mixer"), menu));
        return menu->menuAction();
    }
    if (qobject_cast<AudioFile*>(found)) {
        auto* menu = new QMenu(tr("Open Asset in..."), widget);
        // Both entries name the scope's window; openInWindow drops it where its type does not
        // match the entry.
        addWindowAction(menu, tr("Audio Bin"), WorkspaceWindow::AudioBin, mScope.window);
        addWindowAction(menu, tr("Event Editor"), WorkspaceWindow::EventEditor, mScope.window);
        return menu->menuAction();
    }
    if (isOfEntity(found, "AudioTable"))
        return addWindowAction(parent, tr("Open in New Window"), WorkspaceWindow::AudioTable, mScope.window);
    return Command::createAction(parent);
}

void OpenInWindowCommand::executeForSender()
{
    // OpenInWindowAction has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain
    // QAction and dynamic_cast is needed. Called without such a sender, the slot does nothing.
    if (auto* action = dynamic_cast<OpenInWindowAction*>(sender()))
        openInWindow(action->windowType, action->window);
}

void OpenInWindowCommand::doExecute()
{
    ManagedObject* found = target();
    // Zero means that no kind of window fits and ends the method below. An audio file goes to the
    // event editor under preference 0, and to the audio bin under 1 or 2.
    int type = 0;
    if (qobject_cast<Snapshot*>(found))
        type = WorkspaceWindow::Mixer;
    else if (isOfEntity(found, "ProfilerSession"))
        type = WorkspaceWindow::Profiler;
    else if (qobject_cast<Event*>(found))
        type = WorkspaceWindow::EventEditor;
    else if (qobject_cast<AudioFile*>(found))
        type = preferredOpenMethod() == 0 ? WorkspaceWindow::EventEditor : WorkspaceWindow::AudioBin;
    else if (isOfEntity(found, "AudioTable"))
        type = WorkspaceWindow::AudioTable;
    if (!type)
        return;
    WorkspaceWindow* window = nullptr;
    // An audio file under preference 0 stays in the scope's window. Other targets take the first
    // window listed for the type, and value(0) gives null when there is none.
    if (qobject_cast<AudioFile*>(found) && preferredOpenMethod() == 0)
        window = mScope.window;
    else
        window = WorkspaceWindowContext::instance()->windowsOfType(type, found).value(0);
    openInWindow(type, window);
}

void OpenInWindowCommand::openInWindow(int windowType, WorkspaceWindow* window)
{
    ManagedObject* found = target();
    if (!found)
        return;
    // The request carries a pointer to this local model, so receivers may use it during the send
    // below but must not keep it.
    ManagedObjectSelectionModel selection;
    QVariantMap arguments;
    const QVariant model = QVariant::fromValue(&selection);
    const auto browse = [&](const char* key, const char* tab) {
        arguments.insert(QString::fromLatin1(key), model);
        if (tab)
            arguments.insert(QStringLiteral("switchToBrowserTab"), QString::fromLatin1(tab));
    };
    switch (windowType) {
    case WorkspaceWindow::AudioBin:
        selection.setCurrentAndSelection(found);
        browse("setBrowserCurrentAndSelection", "Assets");
        break;
    case WorkspaceWindow::EventBrowser:
        selection.setCurrentAndSelection(found);
        browse("setBrowserCurrentAndSelection", "Events");
        break;
    case WorkspaceWindow::EventEditor:
        selection.setCurrentAndSelection(found);
        // The event editor takes files and events under different keys. A target that is neither
        // opens the window without a selection.
        if (qobject_cast<AudioFile*>(found))
            browse("setAssetBrowserCurrentAndSelection", "Assets");
        else if (qobject_cast<Event*>(found))
            browse("setBrowserCurrentAndSelection", "Events");
        break;
    case WorkspaceWindow::Mixer:
        if (qobject_cast<Snapshot*>(found)) {
            selection.setCurrentAndSelection(found);
            browse("setBrowserCurrentAndSelection", "Snapshots");
        } else if (auto* event = qobject_cast<Event*>(found)) {
            // For an event the mixer selects the event's mixer input, not the event itself.
            selection.setCurrentAndSelection(event->mixerInput());
            browse("setEventSelection", "Routing");
        }
        break;
    case WorkspaceWindow::Profiler:
        selection.setCurrentAndSelection(found);
        browse("setBrowserCurrentAndSelection", nullptr);
        break;
    case WorkspaceWindow::AudioTable:
        arguments.insert(QStringLiteral("targetAudioTable"), QVariant::fromValue<ManagedObject*>(found));
        break;
    default:
        break;
    }
    // Window types are compared as bits. A given window without the requested bit is replaced by
    // null, so the request still goes out but names no window.
    if (window && !(window->type() & windowType))
        window = nullptr;
    WorkspaceWindowEvent event(mScope,
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenWindow, windowType, window, arguments));
    sendWorkspaceWindowEvent(&event);
}

bool openWithPreferredMethod(
    ManagedObject* object, const WorkspaceWindowEventScope& scope, EditorContext* context)
{
    QList<ManagedObject*> selection;
    if (object)
        selection << object;
    // Opening in place comes first whatever the preference says. A null object leaves the list
    // empty, which this command refuses.
    if (OpenHereCommand here(selection, context); here.canExecute()) {
        here.execute();
        return true;
    }
    // Preferences 0 and 1 skip this step. Under 2, an object the external editor cannot take falls
    // through to the window command.
    if (preferredOpenMethod() == 2) {
        if (OpenInExternalEditorCommand external(selection); external.canExecute()) {
            external.execute();
            return true;
        }
    }
    if (OpenInWindowCommand window(object, scope); window.canExecute()) {
        window.execute();
        return true;
    }
    return false;
}
