/*
 * Assigns mixer strips to mixer views and takes them out again, each command making its changes
 * inside one undo macro. The assign command is driven by a submenu: an entry carries its view as
 * action data, executeForSender turns the sender back into mTarget, and doExecute toggles the
 * strips in that view or, without a target, asks for a name and makes a new view. The other
 * commands are given their view at construction or find their views in the selection.
 */
#include "MixerViewCommands.h"

#include "MixerStripPlacement.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerStrip.h"
#include "Model/NewObject.h"
#include "Model/UiMixerView.h"
#include "UndoMacroScope.h"

#include <QInputDialog>
#include <QMenu>

#include <algorithm>

namespace {

bool allStrips(const QList<ManagedObject*>& objects)
{
    // all_of is true for an empty list, so an empty selection is ruled out separately.
    return !objects.isEmpty() && std::all_of(objects.cbegin(), objects.cend(), [](ManagedObject* o) {
        return qobject_cast<MixerStrip*>(o);
    });
}

bool holdsAll(const UiMixerView* view, const QList<MixerStrip*>& strips)
{
    // The set is fetched once for all lookups. One strip that is not assigned makes the answer
    // false; an empty strip list gives true.
    const QSet<MixerStrip*> assigned = view->assignedStrips();
    return std::all_of(strips.cbegin(), strips.cend(), [&](MixerStrip* s) { return assigned.contains(s); });
}

} // namespace

AssignToMixerViewCommand::AssignToMixerViewCommand(
    const QList<ManagedObject*>& strips, Mixer* mixer, QObject* parent)
    : SelectionCommand(strips, parent)
    , mMixer(mixer)
{
}

QString AssignToMixerViewCommand::text() const
{
    return QStringLiteral("Assign to Mixer View");
}

bool AssignToMixerViewCommand::canExecute() const
{
    return mMixer && allStrips(objects());
}

QAction* AssignToMixerViewCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    const QList<MixerStrip*> strips = mixerStripsOf(objects());
    if (mMixer) {
        for (UiMixerView* view : mMixer->uiMixerViews()) {
            QAction* entry = menu->addAction(view->name());
            entry->setCheckable(true);
            // The tick shows the state when the menu is built; doExecute works it out anew before
            // it changes anything.
            entry->setChecked(holdsAll(view, strips));
            // Stored as a QObject pointer because executeForSender reads the data back as that
            // same type; with another type the view would not be found.
            entry->setData(QVariant::fromValue<QObject*>(view));
            connect(entry, &QAction::triggered, this, &AssignToMixerViewCommand::executeForSender);
        }
    }
    menu->addSeparator();
    // This entry gets no data, so executeForSender finds no view and doExecute takes the path that
    // creates one.
    connect(menu->addAction(QStringLiteral("New Mixer View...")), &QAction::triggered, this,
        &AssignToMixerViewCommand::executeForSender);
    return menu->menuAction();
}

void AssignToMixerViewCommand::executeForSender()
{
    auto* action = qobject_cast<QAction*>(sender());
    // Set on each trigger, also to null, so a view chosen earlier is not used again for "New Mixer
    // View...".
    mTarget = action ? qobject_cast<UiMixerView*>(action->data().value<QObject*>()) : nullptr;
    execute();
}

void AssignToMixerViewCommand::doExecute()
{
    if (!mMixer)
        return;
    const QList<MixerStrip*> strips = mixerStripsOf(objects());
    UndoMacroScope macro(text());
    if (mTarget) {
        // Decided once before the loop, since removing the first strip would already change the
        // answer. With two of three strips assigned, this run adds all three and the next one
        // removes all three.
        const bool remove = holdsAll(mTarget, strips);
        for (MixerStrip* strip : strips) {
            if (remove)
                mTarget->removeAssignedStrip(strip);
            else
                mTarget->addAssignedStrip(strip);
        }
        return;
    }
    bool accepted = false;
    // The box starts with a name that is unique in the mixer. The accepted flag is what tells
    // Cancel from a confirmed text.
    const QString name = QInputDialog::getText(nullptr, QStringLiteral("Add Mixer View"),
        QStringLiteral("Name:"), QLineEdit::Normal, mMixer->uniqueMixerViewName(), &accepted);
    if (!accepted) {
        // The macro was opened before the dialog, so it has to be cancelled when no view results.
        macro.cancel();
        return;
    }
    const ManagedObjectPtr made = createNewObject(mMixer, QStringLiteral("UiMixerView"));
    auto* view = qobject_cast<UiMixerView*>(made.data());
    if (!view) {
        macro.cancel();
        return;
    }
    view->setName(name);
    for (MixerStrip* strip : strips)
        view->addAssignedStrip(strip);
    // The view joins the mixer last, with its name and strips already set, so whatever reacts to
    // the new view finds it filled in.
    mMixer->addUiMixerView(view);
}

AddToUiMixerViewCommand::AddToUiMixerViewCommand(
    const QList<ManagedObject*>& objects, UiMixerView* view, QObject* parent)
    : SelectionCommand(objects, parent)
    , mView(view)
{
}

QString AddToUiMixerViewCommand::text() const
{
    return QStringLiteral("Assign to Mixer View");
}

bool AddToUiMixerViewCommand::canExecute() const
{
    // This loop only rules out unsuitable events; one of them disables the command. The return
    // below checks that every object is a strip or an event.
    for (ManagedObject* object : objects()) {
        auto* event = qobject_cast<Event*>(object);
        if (!event)
            continue;
        // Only plain events of the top level have a bus in the project mixer.
        if (qstrcmp(event->metaObject()->className(), "Event") != 0 || qobject_cast<Event*>(event->folder()))
            return false;
    }
    return mView && !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(),
            [](ManagedObject* o) { return qobject_cast<MixerStrip*>(o) || qobject_cast<Event*>(o); });
}

void AddToUiMixerViewCommand::doExecute()
{
    if (!mView)
        return;
    UndoMacroScope macro(text());
    for (MixerStrip* strip : mixerStripsOf(objects()))
        mView->addAssignedStrip(strip);
    // An event is not a strip itself, so mixerStripsOf passed it over. Here its input bus is
    // assigned in its place, and an event without one is skipped.
    for (ManagedObject* object : objects()) {
        if (auto* event = qobject_cast<Event*>(object); event && event->mixerInput())
            mView->addAssignedStrip(event->mixerInput());
    }
}

RemoveFromUiMixerViewCommand::RemoveFromUiMixerViewCommand(
    const QList<ManagedObject*>& strips, UiMixerView* view, QObject* parent)
    : SelectionCommand(strips, parent)
    , mView(view)
{
}

QString RemoveFromUiMixerViewCommand::text() const
{
    return QStringLiteral("Remove from Mixer View");
}

bool RemoveFromUiMixerViewCommand::canExecute() const
{
    return mView && allStrips(objects());
}

void RemoveFromUiMixerViewCommand::doExecute()
{
    if (!mView)
        return;
    UndoMacroScope macro(text());
    for (MixerStrip* strip : mixerStripsOf(objects()))
        mView->removeAssignedStrip(strip);
}

QString ClearUiMixerViewCommand::text() const
{
    return QStringLiteral("Clear Mixer View");
}

bool ClearUiMixerViewCommand::canExecute() const
{
    // One view with an assigned strip is enough; other objects and empty views do not disable the
    // command.
    return std::any_of(objects().cbegin(), objects().cend(), [](ManagedObject* o) {
        auto* view = qobject_cast<UiMixerView*>(o);
        return view && !view->assignedStrips().isEmpty();
    });
}

void ClearUiMixerViewCommand::doExecute()
{
    UndoMacroScope macro(text());
    // Only the assignments are removed: the views stay in the mixer, and so do the strips.
    for (ManagedObject* object : objects()) {
        if (auto* view = qobject_cast<UiMixerView*>(object)) {
            for (MixerStrip* strip : view->assignedStrips())
                view->removeAssignedStrip(strip);
        }
    }
}
