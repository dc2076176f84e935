/*
 * Decides what a paste may contain, what its outside references point at and where the new objects
 * go. accept() receives one logic object per question: a filter can reject its candidate, a
 * generate can decide a reference's target, and a merge attaches the finished copies. Rules shared
 * by the destinations run there first, then the destination's own visit method combines the
 * numbered helpers with its event, chain or folder. Filters see the copied objects, merges the new
 * ones, and both write to one report. Within a merge, objects are attached before their ranges are
 * compared, because the scaling helpers skip unconnected objects.
 */
#include "PasteDestination.h"

#include "AssetBrowser/AssetEdits.h"
#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "AutomatablePropertyAccessor.h"
#include "Commands/FolderPlacement.h"
#include "Commands/EntityKind.h"
#include "Commands/PasteReport.h"
#include "Entity.h"
#include "GenericCopy.h"
#include "Framework/Log.h"
#include "Framework/PathUtilities.h"
#include "Framework/MakeUniqueName.h"
#include "Framework/TextUtilities.h"
#include "ExtendedMessageBox.h"
#include "ManagedObjectFactory.h"
#include "ManagedRelationship.h"
#include "ManagedObject.h"
#include "Model.h"
#include "Model/AudioTrack.h"
#include "Model/AutomatableObject.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/EventSound.h"
#include "Model/MixerInput.h"
#include "Model/Folder.h"
#include "Model/GroupTrack.h"
#include "Model/Marker.h"
#include "Model/Modulator.h"
#include "Model/Timeline.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/MixerBus.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/FadeCurve.h"
#include "Model/Module.h"
#include "Model/MultiSound.h"
#include "Model/Sound.h"
#include "Model/Parameter.h"
#include "Model/GameParameter.h"
#include "Model/ParameterCondition.h"
#include "Model/ParameterRange.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/Ruler.h"
#include "Model/WorkspaceItem.h"
#include "ObjectCopyResult.h"
#include "ProjectRecovery.h"
#include "UndoManager.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

// The event (or event-like owner: snapshot, profiler session) that contains the object.
Event* eventOf(ManagedObject* object)
{
    // An event answers for itself before the other casts are tried. A null object fails every cast
    // and comes out as null.
    if (auto* event = qobject_cast<Event*>(object))
        return event;
    // Effects and chains know their bus, whose mixer is an event's or the project's.
    if (auto* effect = qobject_cast<MixerEffect*>(object)) {
        MixerBus* bus = effect->mixerBus();
        // A bus of the project mixer fails this cast, so its effects give null, which the rules
        // below read as "outside any event".
        auto* mixer = bus ? qobject_cast<EventMixer*>(bus->mixer()) : nullptr;
        return mixer ? mixer->event() : nullptr;
    }
    if (auto* automatable = qobject_cast<AutomatableObject*>(object))
        return automatable->event();
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return track->event();
    if (auto* markers = qobject_cast<MarkerTrack*>(object))
        return markers->event();
    return nullptr;
}

// The first object a copied object links to through the relationship, within the copy.
ManagedObject* firstInCopy(ManagedObject* copy, const char* relationship)
{
    // value(0) is null for an empty list, so lookups can be chained: the mixer input of a sound's
    // nested event is null when either link is absent.
    return copy ? copy->relationshipDestinations(relationship).value(0) : nullptr;
}

bool ownerIsRoot(PasteCommandLogicToFilterDestination* logic, const char* relationship)
{
    // True only for something hanging directly off an object that was itself a root of the copy. A
    // modulator on a sound inside a copied track has an owner that is not a root, so the rules
    // that ask this leave it alone.
    ManagedObject* owner = firstInCopy(logic->candidate(), relationship);
    return owner && logic->graph().isTopLevelCopy(owner);
}

// The sends of the chain in chain order, nested chains contributing theirs at their place.
void collectSends(ManagedObject* chain, QList<ManagedObject*>& sends)
{
    // Goes depth first: a chain of send A, a nested chain with send B, and send C gives A, B, C.
    for (ManagedObject* effect : chain->relationshipDestinations("effects")) {
        if (isOfEntity(effect, "MixerSend"))
            sends.append(effect);
        else if (isOfEntity(effect, "EffectChain"))
            collectSends(effect, sends);
    }
}

// R1: a send whose return the destination cannot reach is generated, skipped or cancels the
// paste, as the user answers.
void askAboutUnreachableReturn(PasteCommandLogicToFilterDestination* logic, Event* event)
{
    ManagedObject* send = logic->candidate();
    // With an empty path the lookup is about the candidate itself. An answer means it merely
    // refers to an object outside the copy, so there is no pasted send to ask about.
    if (!isOfEntity(send, "MixerSend") || logic->graph().referencedObjectByPath(send, QString()))
        return;
    ManagedObject* fed = logic->graph().referencedObjectByPath(send, QStringLiteral("mixerReturn"));
    // Once the paste is cancelled, the sends still to be filtered must not open further boxes.
    if (logic->report()->isCancelled() || !isOfEntity(fed, "MixerReturn"))
        return;
    const QString path = logic->graph().extraAttributeByPath(send, QStringLiteral("mixerReturn.routingPath")).toString();
    const bool inEvent = logic->graph().extraAttributeByPath(send, QStringLiteral("mixerReturn.isInEventMixer")).toBool();
    // An event return is looked up in the destination event's mixer, anything else in the
    // project's mixer. With no destination event, the project's mixer is searched even for an
    // event return. findOrCreateReturn() chooses the same way, so the question asked here fits
    // what is generated there.
    Mixer* mixer = nullptr;
    if (inEvent && event)
        mixer = event->mixer();
    else if (Workspace* workspace = logic->workspace())
        mixer = qobject_cast<Mixer*>(workspace->mixer());
    MixerGroup* master = mixer ? mixer->masterBus() : nullptr;
    const bool found = master && master->findInputByPath(path, MixerGroup::ReturnBus);
    const bool live = logic->isLiveInDestination(fed);
    // Two cases lead to the question: the return is no longer live and nothing is found at its
    // path, or it is live but is the own return of an event other than the destination. A live
    // return of the project mixer passes, and so does a lost one whose path is found here, since
    // findOrCreateReturn() links the send to what lies at that path.
    if (!((!live && !found) || (live && isOfEntity(fed, "EventMixerReturn") && eventOf(fed) != event)))
        return;
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Paste"));
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::No | QMessageBox::Yes);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Skip"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Generate"));
    box.setText((live ? QStringLiteral("Pasting a send to the return \"%1\" is invalid as it is unreachable from this "
                                       "event. Do you want to generate the required return or skip pasting this "
                                       "send entirely?")
                      : QStringLiteral("Pasting a send to the return \"%1\" is not possible as it does not exist. Do "
                                       "you want to remove the send or generate its return?"))
                    .arg(path));
    box.setInformativeText(QStringLiteral("Selecting 'Skip' will prevent the send from being pasted.\nSelecting "
                                          "'Generate' will recreate the destination return \"%1\".")
                               .arg(path));
    // "Generate" needs no step here, because findOrCreateReturn() makes the return when the send's
    // reference is resolved. An answer other than "Skip" or "Generate" cancels the whole paste,
    // not just this send.
    const int answer = box.exec();
    if (answer == QMessageBox::No)
        logic->reject();
    else if (answer != QMessageBox::Yes)
        logic->report()->cancel();
}

// R2: a spatial effect goes only onto an event's effect chain.
void rejectSpatialEffectOutsideEvent(PasteCommandLogicToFilterDestination* logic, Event* event)
{
    if (event || !isOfEntity(logic->candidate(), "SpatialEffect"))
        return;
    // The text is only gathered here. copyFinished() has the report confirm it before anything is
    // attached, so the whole paste can still be called off.
    logic->report()->addModification(QStringLiteral(
        "A spatial effect can only be placed on the effect chain of an event. The effect will not be pasted."));
    logic->reject();
}

// R3: a chain feeds one return through one send only.
void rejectSecondSendToReturn(PasteCommandLogicToFilterDestination* logic, ManagedObject* chain)
{
    if (!isOfEntity(logic->candidate(), "MixerSend"))
        return;
    // The comparison below is by object, not by name, so two different returns that share a name
    // can both be fed from one chain. A reference that leads to no return ends the rule here, and
    // the send passes.
    ManagedObject* fed = logic->graph().referencedObjectByPath(logic->candidate(), QStringLiteral("mixerReturn"));
    if (!isOfEntity(fed, "MixerReturn"))
        return;
    QList<ManagedObject*> sends;
    collectSends(chain, sends);
    for (ManagedObject* send : qAsConst(sends)) {
        if (send->relationshipDestinations("mixerReturn").value(0) == fed) {
            logic->report()->addModification(
                QStringLiteral("There is already a send to the return \"%1\". The send will not be pasted.")
                    .arg(fed->stringPropertyValue("name")));
            logic->reject();
            return;
        }
    }
}

// R4: the project mixer's chains take no automation.
void rejectAutomationOutsideEvent(PasteCommandLogicToFilterDestination* logic, Event* event)
{
    // Only the automation or modulator is turned down; the effect it belongs to is judged on its
    // own and can still be pasted. No message is added, unlike for a spatial effect.
    if (!event && (isOfEntity(logic->candidate(), "AutomationTrack") || isOfEntity(logic->candidate(), "Modulator")))
        logic->reject();
}

// The folder at the path below the folder, without making any; null when one is missing.
Folder* existingFolderPath(Folder* folder, const QString& path)
{
    // The empty path means the starting folder itself. Without this exit, split() would yield one
    // empty name and the loop would look for an item called that.
    if (path.isEmpty())
        return folder;
    for (const QString& component : path.split(QLatin1Char('/'))) {
        // The cast makes an item that is not a folder end the walk in the same way as a missing
        // one.
        folder = folder ? qobject_cast<Folder*>(folder->findItem(component, false)) : nullptr;
        if (!folder)
            return nullptr;
    }
    return folder;
}

// The event a copied event sound plays once pasted: the event it refers to; or, when it carries
// a copy of a browser event (one routed into the mixer), the destination's event of that name in
// that folder, which the merge then shares with it.
ManagedObject* eventPlayedOncePasted(PasteCommandLogicToFilterDestination* logic, ManagedObject* sound)
{
    if (ManagedObject* referenced = logic->graph().referencedObjectByPath(sound, QStringLiteral("event")))
        return referenced;
    ManagedObject* nested = firstInCopy(sound, "event");
    ManagedObject* input = firstInCopy(nested, "mixerInput");
    Workspace* workspace = logic->workspace();
    // This test has to agree with mergeNestedEvents(), which sends an event with a routed input to
    // the folder at its itemPath. An event without such routing is put inside the destination
    // event, so it cannot be that event, and null is the answer.
    if (!input || input->relationshipDestinations("output").isEmpty() || !workspace)
        return nullptr;
    // The path is only followed, not created: a mere question must not leave new folders in the
    // project.
    const QString itemPath = logic->graph().extraAttributeByPath(nested, QStringLiteral("itemPath")).toString();
    Folder* folder = existingFolderPath(qobject_cast<Folder*>(workspace->masterEventFolder()), itemPath);
    return folder ? folder->findItem(nested->stringPropertyValue("name"), true) : nullptr;
}

// R5: an event sound may not play the event it is pasted into.
void rejectRecursiveEventSound(PasteCommandLogicToFilterDestination* logic, Event* event)
{
    if (!event || !isOfEntity(logic->candidate(), "EventSound"))
        return;
    // The event is known not to be null here, so a sound whose event cannot be told does not match
    // and passes.
    if (eventPlayedOncePasted(logic, logic->candidate()) != event)
        return;
    // The pluralize(one|many) marks go to the report unresolved, since a single candidate cannot
    // tell how many others are turned down for the same reason.
    logic->report()->addModification(
        QStringLiteral("Pasting pluralize(an event sound|event sounds) that pluralize(references|reference) \"%1\" "
                       "would cause infinite recursion. The event pluralize(sound|sounds) will be removed.")
            .arg(event->name()));
    logic->reject();
}

// R6: autopitch follows a game parameter only.
void rejectAutopitchOnTimeline(PasteCommandLogicToFilterDestination* logic, ManagedObject* parameter)
{
    // Only a modulator whose sound is a root is tested, because the merge moves root sounds onto
    // the given parameter. Sounds deeper in the copy do not move onto it, so their autopitch is
    // left alone.
    if (isOfEntity(parameter, "GameParameter") || !isOfEntity(logic->candidate(), "AutopitchModulator")
        || !ownerIsRoot(logic, "objectBeingModulated"))
        return;
    logic->report()->addModification(
        QStringLiteral("Autopitch modulation is not supported on the timeline. The pluralize(modulator|modulators) "
                       "will be removed from pluralize(its sound|their sounds)."));
    logic->reject();
}

// R7: a trigger condition on the parameter the instrument is pasted onto would always hold.
void rejectConditionOnOwnParameter(PasteCommandLogicToFilterDestination* logic, ManagedObject* parameter)
{
    ManagedObject* candidate = logic->candidate();
    if (!isOfEntity(candidate, "ParameterCondition") || !ownerIsRoot(logic, "owner"))
        return;
    // The condition holds a copy of its parameter, not the destination's object, so the two cannot
    // be compared directly. Instead the event is asked for its built-in parameter of the same
    // class and name: a condition on "Speed" is dropped when that turns out to be the parameter
    // pasted onto, and kept when it is another one.
    ManagedObject* conditionParameter = firstInCopy(candidate, "parameter");
    const QMetaObject* kind
        = conditionParameter && conditionParameter->entity() ? conditionParameter->entity()->classMetaObject() : nullptr;
    Event* event = eventOf(parameter);
    if (kind && event && event->builtInParameter(kind, conditionParameter->stringPropertyValue("name")) == parameter)
        logic->reject();
}

// R8: items of a transition timeline stay in that timeline's event.
void rejectForeignTransitionItem(PasteCommandLogicToFilterDestination* logic, Event* event)
{
    ManagedObject* candidate = logic->candidate();
    if (!isOfEntity(candidate, "AutomationCurve") && !isOfEntity(candidate, "Module"))
        return;
    // This looks at the kind of parameter inside the copy, while the next lookup asks for the
    // object it refers to outside. A timeline copied along with its items is not an outside
    // reference, so those items are kept.
    if (!isOfEntity(firstInCopy(candidate, "parameter"), "TransitionTimeline"))
        return;
    ManagedObject* timeline = logic->graph().referencedObjectByPath(candidate, QStringLiteral("parameter"));
    // The item goes when its timeline is no longer live in this project or belongs to another
    // event. With the timeline live in this very event, the item stays and keeps its link.
    if (isOfEntity(timeline, "TransitionTimeline") && (!logic->isLiveInDestination(timeline) || eventOf(timeline) != event))
        logic->reject();
}

// R9: the buses of an event's tracks are not referred to from outside their event.
void rejectTrackBusReference(PasteCommandLogicToFilterDestination* logic)
{
    // The empty path again asks about the candidate itself: it is turned down when it refers to a
    // bus that a track owns. A bus without an owner track is let through.
    auto* bus = qobject_cast<MixerGroup*>(logic->graph().referencedObjectByPath(logic->candidate(), QString()));
    if (bus && bus->ownerTrack())
        logic->reject();
}

// R10: sounds in a playlist carry no automation, modulators or trigger conditions.
void rejectObjectsOwnedByPastedSound(PasteCommandLogicToFilterDestination* logic)
{
    ManagedObject* candidate = logic->candidate();
    // Each kind is tied to its sound by a differently named relationship, hence three tests. The
    // sound itself is still pasted, merely without these objects.
    if ((isOfEntity(candidate, "AutomationTrack") && ownerIsRoot(logic, "objectBeingAutomated"))
        || (isOfEntity(candidate, "Modulator") && ownerIsRoot(logic, "objectBeingModulated"))
        || (isOfEntity(candidate, "ParameterCondition") && ownerIsRoot(logic, "owner")))
        logic->reject();
}

// The generate rules: what a reference to an object outside the copy points at.

// G1: the merge gives pasted root objects their parameter.
void leaveRootParameterToMerge(PasteCommandLogicToGenerateDestination* logic)
{
    // Deciding on null is not the same as deciding nothing. Without a decision, answer() falls
    // back to the live original, and a pasted instrument would be linked to the parameter it was
    // copied from.
    if (isOfEntity(logic->referenced(), "Parameter") && logic->graph().isTopLevelCopy(logic->referringObject()))
        logic->decide(ManagedObjectPtr());
}

// G2: an audio file of another project is found by asset path and size, else imported.
void findOrImportAudioFile(PasteCommandLogicToGenerateDestination* logic)
{
    if (!isOfEntity(logic->referenced(), "AudioFile"))
        return;
    auto* foreign = qobject_cast<AudioFile*>(logic->foreignTarget());
    Workspace* workspace = foreign ? logic->workspace() : nullptr;
    auto* assets = workspace ? qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder()) : nullptr;
    // foreignTarget() is null for a file that is live in this project, so a paste within one
    // project ends here and answer() keeps the file as it is.
    if (!foreign || !assets)
        return;
    const QString sourcePath = foreign->absoluteFilePath();
    QString target = foreign->assetPath();
    if (Asset* taken = assets->findAsset(target, false)) {
        auto* same = qobject_cast<AudioFile*>(taken);
        // A file at the same asset path counts as the same audio when it is the same file on disk
        // or has the same size; the content is not compared. If "fx/door.wav" has 1,000 bytes in
        // both projects, the destination's is used. If the sizes are 1,000 and 1,200, the copy is
        // imported under a free path.
        if (same
            && (same->absoluteFilePath() == sourcePath
                || QFileInfo(same->absoluteFilePath()).size() == QFileInfo(sourcePath).size())) {
            logic->decide(ManagedObjectPtr(same));
            return;
        }
        // Another file of the destination keeps its path and its audio: the copy gets a free path.
        target = assets->uniqueAssetPath(target, MakeUniqueNameNumberFirst);
    }
    QStringList errors;
    QStringList warnings;
    // False when the source already lies in the assets folder. The undo edit below gets this flag,
    // so it can tell a file the paste brought in from one that was there before.
    const bool copiedIn = !isPathInsideDirectory(sourcePath, assets->assetsFolder());
    AudioFile* imported = assets->importAudioFile(sourcePath, target, errors, &warnings);
    // What the import found is told with the paste's other changes, before the paste is confirmed.
    for (const QString& warning : qAsConst(warnings))
        logic->report()->addModification(warning);
    // The edit is pushed only for an import that worked, and it joins the undo macro of the
    // running paste, so one undo takes back both the pasted objects and the file.
    if (imported) {
        // Undoing (or cancelling) the paste takes the copied file out of the assets folder again.
        UndoManager::instance()->push(logic->model(), new AssetImportEdit(imported, copiedIn, QString()));
        logic->decide(ManagedObjectPtr(imported));
        return;
    }
    // After a failed import no decision is made. The target is foreign, so answer() gives null and
    // the sound is pasted without a file, while each error is logged and told to the user.
    for (const QString& error : qAsConst(errors)) {
        writeLog(0, 3, error);
        logic->report()->addModification(error + QStringLiteral(" The pasted sound has no audio file."));
    }
}

// G3: an event's input routed to a bus of another project goes to the master bus, unless that
// project has the bus itself (the same id: a copy of the same project).
void routeForeignInputToMaster(PasteCommandLogicToGenerateDestination* logic)
{
    // An input whose bus is live here needs no decision, because answer() then keeps that bus.
    if (!isOfEntity(logic->referringObject(), "MixerInput") || !isOfEntity(logic->referenced(), "MixerGroup")
        || logic->liveTarget())
        return;
    ManagedObject* foreign = logic->foreignTarget();
    Entity* groups = foreign && logic->model() ? logic->model()->entity(QStringLiteral("MixerGroup")) : nullptr;
    ManagedObject* same = groups ? groups->instanceWithId(foreign->id(), true) : nullptr;
    // Finding the id is not enough: the object with that id must also be connected to the
    // project's graph, otherwise the event would be routed to a bus that is no longer in the
    // mixer.
    if (same && logic->isLiveInDestination(same)) {
        logic->decide(ManagedObjectPtr(same));
        return;
    }
    Workspace* workspace = logic->workspace();
    auto* mixer = workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
    // This also catches a bus that was removed from the same project after copying. It is not
    // live, so it counts as foreign, its id leads to nothing live, and the event goes to the
    // master bus.
    if (mixer && mixer->masterBus())
        logic->decide(ManagedObjectPtr(mixer->masterBus()));
}

// G4: a tag of another project becomes the destination's tag of that exact name.
void findOrCreateTag(PasteCommandLogicToGenerateDestination* logic)
{
    if (!isOfEntity(logic->referenced(), "Tag"))
        return;
    ManagedObject* foreign = logic->foreignTarget();
    Workspace* workspace = foreign ? logic->workspace() : nullptr;
    if (!isOfEntity(foreign, "Tag") || !workspace)
        return;
    const QString name = foreign->stringPropertyValue("name");
    // The comparison respects case, so "Boss" and "boss" are two tags. A tag made further down is
    // in the workspace's list at once, so when ten pasted events refer to one foreign tag, the
    // first makes it and the other nine find it here.
    for (ManagedObject* tag : workspace->tags()) {
        if (tag->stringPropertyValue("name") == name) {
            logic->decide(ManagedObjectPtr(tag));
            return;
        }
    }
    Entity* entity = logic->model()->entity(QStringLiteral("Tag"));
    if (!entity)
        return;
    // The new tag gets a fresh id and takes only the name from the foreign one, so nothing ties it
    // to the other project.
    ManagedObjectPtr made(ManagedObjectFactory(logic->model()).create(*entity, QUuid::createUuid()));
    if (!made)
        return;
    made->objectCreated();
    made->setPropertyValue("name", name);
    workspace->addTag(made.data());
    logic->decide(made);
}

// G5: a pasted send feeds the return at its routing path, found or created, unless it can keep
// the one it feeds.
void findOrCreateReturn(PasteCommandLogicToGenerateDestination* logic, Event* event)
{
    if (!isOfEntity(logic->referringObject(), "MixerSend") || !isOfEntity(logic->referenced(), "MixerReturn"))
        return;
    ManagedObject* live = logic->liveTarget();
    // Without a decision the send keeps the live return it feeds. The exception is a return in
    // another event's own mixer, which this event cannot reach; with no destination event, an
    // event's return falls under it too.
    if (live && !(isOfEntity(live, "EventMixerReturn") && eventOf(live) != event))
        return;
    const QVariant inEvent = logic->graph().extraAttributeByPath(logic->referenced(), QStringLiteral("isInEventMixer"));
    const QString path = logic->graph().extraAttributeByPath(logic->referenced(), QStringLiteral("routingPath")).toString();
    Mixer* mixer = nullptr;
    // The copied attribute tells which mixer the return sat in, and the destination's mixer of
    // that kind is searched. This has to stay in step with the choice in
    // askAboutUnreachableReturn().
    if (inEvent.toBool() && event)
        mixer = event->mixer();
    else if (Workspace* workspace = logic->workspace())
        mixer = qobject_cast<Mixer*>(workspace->mixer());
    MixerGroup* master = mixer ? mixer->masterBus() : nullptr;
    if (!master)
        return;
    // Here the search may add the missing return, while the filter's search with ReturnBus only
    // looks. A second pasted send with the same path then finds the return made for the first.
    if (MixerBus* bus = master->findInputByPath(path, MixerGroup::ReturnBusOrCreate))
        logic->decide(ManagedObjectPtr(bus));
}

// G6: objects inside a pasted item use the destination event's parameter of the same kind and
// name, made with the copied range when missing.
void findOrCreateEventParameter(PasteCommandLogicToGenerateDestination* logic, Event* event)
{
    ManagedObject* referenced = logic->referenced();
    ManagedObject* referring = logic->referringObject();
    // Root copies are left out because leaveRootParameterToMerge() has already decided on null for
    // them, and another decide() would overwrite that and link them to a parameter too early.
    if (!event || !isOfEntity(referenced, "Parameter") || logic->graph().isTopLevelCopy(referring)
        || isOfEntity(referring, "ParameterProperty") || isOfEntity(referenced, "TransitionTimeline"))
        return;
    const QMetaObject* kind = referenced->entity()->classMetaObject();
    if (!kind)
        return;
    // The range comes from three sources, each overriding the one before: 0 to 1, the original
    // parameter's present range if it can be reached, and the range stored with the copy. If the
    // parameter was copied at 0 to 100 and has since been changed to 0 to 50, 0 to 100 is used. A
    // stored minimum without a maximum is ignored, as is the reverse.
    double minimum = 0.0;
    double maximum = 1.0;
    if (auto* original = qobject_cast<Parameter*>(logic->liveTarget() ? logic->liveTarget() : logic->foreignTarget())) {
        minimum = original->range().first;
        maximum = original->range().second;
    }
    const QVariant copiedMinimum = logic->graph().extraAttributeByPath(referenced, QStringLiteral("minimum"));
    const QVariant copiedMaximum = logic->graph().extraAttributeByPath(referenced, QStringLiteral("maximum"));
    if (copiedMinimum.isValid() && copiedMaximum.isValid()) {
        minimum = copiedMinimum.toDouble();
        maximum = copiedMaximum.toDouble();
    }
    // If the event already has the parameter, it can have another range than the copied one. The
    // merge deals with that when it offers to scale the conditions and curves.
    Parameter* parameter = event->findOrCreateBuiltInParameter(
        kind, referenced->stringPropertyValue("name"), minimum, maximum);
    if (parameter)
        logic->decide(ManagedObjectPtr(parameter));
}

// G7: a transition to a marker of another event loses its destination.
void dropForeignTransitionMarker(PasteCommandLogicToGenerateDestination* logic, Event* event)
{
    ManagedObject* referring = logic->referringObject();
    if (!isOfEntity(referring, "TransitionMarker") && !isOfEntity(referring, "TransitionRegion"))
        return;
    // Only a live marker needs the check: one from another project is not live, and answer()
    // already gives null for it. A reference to something other than a marker fails the cast and
    // is left as it is.
    auto* marker = qobject_cast<Marker*>(logic->liveTarget());
    if (marker && marker->event() != event)
        logic->decide(ManagedObjectPtr());
}

// M2: pasted nested events join their container, or give way to its event of the same name.
void mergeNestedEvents(PasteCommandLogicToMergeGraph* logic, Event* event)
{
    Workspace* workspace = logic->workspace();
    auto* masterEvents = workspace ? qobject_cast<Folder*>(workspace->masterEventFolder()) : nullptr;
    for (ManagedObject* object : logic->graph().copies) {
        auto* nested = qobject_cast<Event*>(object);
        // Root events are placed by the destination itself, and an event that already has a folder
        // needs no new place. What remains are the events that came along inside another copied
        // object.
        if (!nested || logic->graph().isTopLevelCopy(nested) || nested->folder())
            continue;
        Folder* container = event;
        MixerInput* input = nested->mixerInput();
        // An event routed to a bus belongs in the event browser and goes to the folder path it was
        // copied from, made if missing. One without routing goes inside the destination event.
        // When there is no destination event, the folder path is used for both.
        if ((input && input->output()) || !container) {
            const QString itemPath = logic->graph().extraAttributeByPath(nested, QStringLiteral("itemPath")).toString();
            container = masterEvents ? masterEvents->findOrCreateFolderPath(itemPath) : nullptr;
        }
        // An event skipped here gets no folder, and copyFinished() deletes it unless something
        // else connects it to the graph.
        if (!container)
            continue;
        WorkspaceItem* same = container->findItem(nested->name(), true);
        if (!same) {
            nested->setName(container->uniqueName(nested));
            const QList<WorkspaceItem*> items = container->items();
            container->insertItem(folderInsertIndex(items, nested, items.size()), nested);
        } else if (auto* existing = qobject_cast<Event*>(same)) {
            // Pasting one nested event twice shares it.
            for (EventSound* sound : nested->relationshipDestinations<EventSound>("references"))
                sound->setEvent(existing);
            // The sounds must be moved over first, since they are read from the nested event's own
            // relationship. If a sound carrying the nested event "Step" is pasted twice, the first
            // paste adds "Step", and the second makes its sound play that one and drops its own
            // copy.
            nested->deleteObject();
        }
    }
}

// The roots of the new graph of the class, in graph order.
template <typename T> QList<T*> rootsOfType(PasteCommandLogicToMergeGraph* logic)
{
    // Roots of other classes are passed over, so a mixed paste can be handled one class at a time.
    QList<T*> result;
    for (ManagedObject* object : logic->graph().filteredCopies(ObjectCopyResult::TopLevelOnly)) {
        if (auto* typed = qobject_cast<T*>(object))
            result.append(typed);
    }
    return result;
}

// M3 and M4: pasted automation and modulators without an object go onto the target.
void attachToTarget(PasteCommandLogicToMergeGraph* logic, ManagedObject* holder, ManagedObject* target)
{
    for (ManagedObject* object : logic->graph().copies) {
        auto* automation = qobject_cast<AutomationTrack*>(object);
        if (!automation)
            continue;
        // The two links are filled in separately, since the object that is automated and the
        // object that holds the automation track can differ. An automation track that already has
        // both came with its own owner and is left as it is.
        if (!automation->objectBeingAutomated())
            automation->addRelationshipDestination("objectBeingAutomated", target);
        if (!automation->audioTrack())
            holder->addRelationshipDestination("automationTracks", automation);
    }
    for (ManagedObject* object : logic->graph().copies) {
        auto* modulator = qobject_cast<Modulator*>(object);
        if (modulator && !modulator->objectBeingModulated())
            modulator->addRelationshipDestination("objectBeingModulated", target);
    }
}

// M10: markers keep their distances, the earliest at x, on the marker track of their copied index.
void attachMarkers(PasteCommandLogicToMergeGraph* logic, Timeline* timeline, double x)
{
    QList<Marker*> markers = rootsOfType<Marker>(logic);
    if (markers.isEmpty() || !timeline)
        return;
    // The start value is the largest float, so that the first marker's position replaces it. The
    // list is known not to be empty at this point.
    double earliest = std::numeric_limits<float>::max();
    for (Marker* marker : qAsConst(markers))
        earliest = std::min(earliest, marker->position());
    // A marker copied without an index gets -1. It sorts before the others and takes the path for
    // markers that fit no existing track.
    const auto trackIndex = [logic](Marker* marker) {
        const QVariant index = logic->graph().extraAttributeByPath(marker, QStringLiteral("markerTrackIndex"));
        return index.isValid() ? index.toInt() : -1;
    };
    // Equal indexes in reverse graph order.
    std::reverse(markers.begin(), markers.end());
    // The sort has to be stable to keep the reversed order among equals: markers A, B and C in
    // graph order with indexes 1, 0 and 1 are placed as B, C, A.
    std::stable_sort(markers.begin(), markers.end(),
        [&](Marker* a, Marker* b) { return trackIndex(a) < trackIndex(b); });
    Event* event = timeline->event();
    for (Marker* marker : qAsConst(markers)) {
        // One shift applies to the whole group: markers at 4, 6 and 9 pasted at 10 move by 6 and
        // land on 10, 12 and 15.
        marker->setPosition(marker->position() + (x - earliest));
        timeline->addMarker(marker);
        if (!event)
            continue;
        // The tracks are read anew for each marker, because the loop can add one. With two filled
        // tracks and two markers of index 2, the first marker fits none and gets a third track;
        // the second then finds index 2 in range and joins it there.
        const QList<MarkerTrack*> tracks = event->markerTracks();
        const int index = trackIndex(marker);
        if (index >= 0 && index < tracks.size()) {
            marker->setMarkerTrack(tracks.at(index));
            continue;
        }
        MarkerTrack* last = tracks.isEmpty() ? nullptr : tracks.last();
        // The last track is used only while it is empty; otherwise a new one is appended, so a
        // marker without a fitting index does not mix with markers already there.
        if (!last || !last->markers().isEmpty()) {
            // An event without marker tracks gets one as well.
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("MarkerTrack"));
            last = qobject_cast<MarkerTrack*>(made.data());
            if (!last)
                continue;
            event->insertMarkerTrack(tracks.size(), last);
        }
        marker->setMarkerTrack(last);
    }
}

// The parameter a new object's copy sat on, as copied.
ManagedObject* copiedParameter(PasteCommandLogicToMergeGraph* logic, ManagedObject* object)
{
    // The new object's id leads back to the copied object. That one still shows which kind of
    // parameter it sat on, even after the merge has linked the new object to another.
    ManagedObject* source = logic->graph().sourceById.value(object->id());
    return source ? source->relationshipDestinations("parameter").value(0) : nullptr;
}

// M11: pasted instruments start at x and keep their spacing where the axes agree; otherwise
// they are laid out one after another, one grid step apart, without fades.
void placeInstruments(PasteCommandLogicToMergeGraph* logic, double x)
{
    QList<Module*> modules = rootsOfType<Module>(logic);
    if (modules.isEmpty())
        return;
    std::reverse(modules.begin(), modules.end());
    // After the sort the first module is the earliest. The parameters of that one module decide
    // below how the whole group is placed.
    std::stable_sort(modules.begin(), modules.end(), [](Module* a, Module* b) { return a->start() < b->start(); });
    Module* first = modules.first();
    ManagedObject* source = copiedParameter(logic, first);
    const bool sourceIsGame = isOfEntity(source, "GameParameter");
    const bool sourceIsTimeline = isOfEntity(source, "Timeline");
    Parameter* destination = first->parameter();
    const bool destinationIsGame = isOfEntity(destination, "GameParameter");
    // The axes agree when both are game parameters, or when the source is a timeline and the
    // destination is not a game parameter. Any other pair, including a source of unknown kind,
    // gets the new layout below.
    if ((sourceIsGame && destinationIsGame) || (sourceIsTimeline && !destinationIsGame)) {
        // The start is read before the loop, because moving the first module changes it. Modules
        // at 2 and 3.5 pasted at 10 both move by 8, to 10 and 11.5.
        const double earliest = first->start();
        for (Module* module : qAsConst(modules))
            module->setStart(module->start() + (x - earliest));
        return;
    }
    Ruler* ruler = destination ? destination->ruler() : nullptr;
    // Without a destination or a ruler a grid step counts as 1. The step is asked for at a
    // position, so it can differ along the axis.
    const auto gridStep = [ruler](double at) { return ruler ? ruler->step(at) : 1.0; };
    double p = x;
    for (Module* module : qAsConst(modules)) {
        module->setStart(p);
        auto* sound = qobject_cast<Sound*>(module);
        const double own = sound ? sound->sourceLength() : 0.0;
        // A sound takes its own length unless it goes onto a game parameter, where a length in
        // time means nothing and one grid step is used. With x at 0 and a step of 1, a sound of
        // length 2.5 on a timeline covers 0 to 2.5 and the next starts at 3.5; on a game parameter
        // the first covers 0 to 1 and the next starts at 2.
        module->setLength(own > 0.0 && !destinationIsGame ? own : gridStep(p));
        if (ManagedObject* fade = module->fadeInCurve())
            fade->deleteObject();
        if (ManagedObject* fade = module->fadeOutCurve())
            fade->deleteObject();
        // Start and length are read back from the module, so the next position follows what the
        // setters really stored.
        p = module->start() + module->length() + gridStep(p);
    }
}

// M8: a curve copied from a property with other base units is flat at the destination
// property's default; otherwise its values are kept within the property's range.
void fitCurvesToUnits(PasteCommandLogicToMergeGraph* logic)
{
    for (ManagedObject* object : logic->graph().copies) {
        auto* curve = qobject_cast<AutomationCurve*>(object);
        AutomationTrack* track = curve ? curve->automationTrack() : nullptr;
        // A nested curve that the merge left unconnected is about to be deleted and is skipped.
        // Root curves are taken in any case.
        if (!track || !(logic->graph().isTopLevelCopy(curve) || curve->isConnectedToGraph()))
            continue;
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(track->propertyDescriptor());
        if (!descriptor)
            continue;
        const QString units = logic->graph().extraAttributeByPath(curve, QStringLiteral("baseUnits")).toString();
        // Only the descriptor's first unit is compared. A curve in hertz with a point at 8,000 has
        // no meaning on a property in decibels, so its points all take the default there, while a
        // decibel curve on another decibel property keeps its shape as far as the range allows.
        if (units != descriptor->units().value(0)) {
            const float flat = descriptor->defaultValue().toFloat();
            for (AutomationPoint* point : curve->automationPoints())
                point->setValue(flat);
        } else {
            curve->clampValues(descriptor->minimum(), descriptor->maximum());
        }
    }
}

// One object whose parameter's range at the destination differs from the one it was copied with.
struct RangeChange
{
    // Not owned, and held as the base class. scaleOrFit() casts it back without a check, so one
    // list must hold objects of a single class.
    ManagedObject* object;
    Parameter::Range copied;
    Parameter::Range destination;
};

// Whether the new object's parameter had another range where it was copied from than the
// destination parameter has; the two ranges in the change.
bool rangeChanged(PasteCommandLogicToMergeGraph* logic, ManagedObject* object, Parameter* destination, RangeChange* change)
{
    const QVariant minimum = logic->graph().extraAttributeByPath(object, QStringLiteral("parameter.minimum"));
    const QVariant maximum = logic->graph().extraAttributeByPath(object, QStringLiteral("parameter.maximum"));
    // Without a destination parameter or with a bound missing from the copy, no comparison is
    // possible and no change is reported. The caller's struct is left untouched in that case, but
    // it is filled in when the ranges turn out to be equal.
    if (!destination || !minimum.isValid() || !maximum.isValid())
        return false;
    *change = { object, { minimum.toDouble(), maximum.toDouble() }, destination->range() };
    // The comparison is tolerant, so a tiny rounding difference between the stored and the present
    // range does not raise a question.
    return !rangeFuzzyEqual(change->copied, change->destination);
}

// Scale maps positions from the old range to the new one, whereas Fit keeps them and cuts what
// lies outside. Cancel also covers the case with nothing to do, so a caller that must know whether
// the paste was called off has to ask the report.
enum class ScaleAnswer { Cancel, Scale, Fit };

// Asks once whether the gathered objects are scaled to their new ranges or cut to them; Cancel
// (also when nothing was gathered or the paste is cancelled) changes nothing.
ScaleAnswer askToScale(PasteCommandLogicToMergeGraph* logic, const QString& noun, const QList<RangeChange>& gathered)
{
    // A merge runs several scaling steps in a row. This check keeps the later ones from asking
    // after the user has cancelled an earlier one.
    if (logic->report()->isCancelled() || gathered.isEmpty())
        return ScaleAnswer::Cancel;
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Paste"));
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::No | QMessageBox::Yes);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    // "No" carries the text "Scale" and "Yes" the text "Don't Scale", so the answers read below
    // run against the names of the constants. Texts and answers have to be changed together.
    box.button(QMessageBox::No)->setText(QStringLiteral("Scale"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Don't Scale"));
    const QString nouns = pluralize(noun, gathered.size());
    const QString items
        = pluralize(QStringLiteral("pasted item"), logic->graph().filteredCopies(ObjectCopyResult::TopLevelOnly).size());
    // There are three wordings: one object that is itself a root of the paste, one that belongs to
    // a pasted item, and several. The item count in the text is that of the roots, not of the
    // gathered objects.
    if (gathered.size() == 1 && logic->graph().isTopLevelCopy(gathered.first().object))
        box.setText(QStringLiteral("The %1 is being pasted to a parameter with a different range. Would you like to "
                                   "scale the %1 to match its destination parameter?")
                        .arg(nouns));
    else if (gathered.size() == 1)
        box.setText(QStringLiteral("%1 %2 associated with the %3 is being pasted to a parameter with a different "
                                   "range. Would you like to scale the %2 to match its destination parameter?")
                        .arg(indefiniteArticle(noun, true), nouns, items));
    else
        box.setText(QStringLiteral("Some %1 associated with the %2 are being pasted to parameters with different "
                                   "ranges. Would you like to scale the %1 to match their destination parameters?")
                        .arg(nouns, items));
    box.setInformativeText(QStringLiteral("Note that selecting \"Don't Scale\" may result in trimming of the %1.").arg(nouns));
    const int answer = box.exec();
    if (answer == QMessageBox::No)
        return ScaleAnswer::Scale;
    if (answer == QMessageBox::Yes)
        return ScaleAnswer::Fit;
    // Cancelling here calls off the whole paste, not only the scaling. The report carries this to
    // the later merge steps and to the command.
    logic->report()->cancel();
    return ScaleAnswer::Cancel;
}

// Asks once about the gathered objects, then scales each to its new range or cuts it to it.
template <typename T, typename ScaleStep, typename FitStep>
void scaleOrFit(PasteCommandLogicToMergeGraph* logic, const QString& noun, const QList<RangeChange>& gathered,
    ScaleStep scale, FitStep fit)
{
    // One answer holds for the entire list, so ten instruments raise a single question. After
    // Cancel the loop still runs but changes nothing.
    const ScaleAnswer answer = askToScale(logic, noun, gathered);
    for (const RangeChange& change : gathered) {
        auto* object = static_cast<T*>(change.object);
        if (answer == ScaleAnswer::Scale)
            scale(object, change);
        else if (answer == ScaleAnswer::Fit)
            fit(object, change);
    }
}

// The connected objects of the class among the given ones whose parameter's range changed;
// `applies` says which are considered at all.
template <typename T, typename Objects, typename Applies>
QList<RangeChange> gatherRangeChanges(PasteCommandLogicToMergeGraph* logic, const Objects& objects, Applies applies)
{
    QList<RangeChange> gathered;
    for (auto* object : objects) {
        auto* typed = qobject_cast<T*>(object);
        RangeChange change;
        // The order of the tests matters: the cast must succeed before the object is used, and
        // unconnected objects are dropped because they do not survive the paste. The object's
        // present parameter is taken as the destination, so gathering has to come after the merge
        // has attached it.
        if (typed && typed->isConnectedToGraph() && applies(typed) && rangeChanged(logic, typed, typed->parameter(), &change))
            gathered.append(change);
    }
    return gathered;
}

// S1 and S2: instruments moved from one game parameter to another of a different range.
void scaleInstruments(PasteCommandLogicToMergeGraph* logic, const QList<Module*>& modules)
{
    // Both the copied and the new parameter must be game parameters. For root instruments, a move
    // between a game parameter and a timeline is handled by placeInstruments(), which lays them
    // out anew.
    const QList<RangeChange> gathered = gatherRangeChanges<Module>(logic, modules, [logic](Module* module) {
        return isOfEntity(copiedParameter(logic, module), "GameParameter")
            && isOfEntity(module->parameter(), "GameParameter");
    });
    scaleOrFit<Module>(
        logic, QStringLiteral("module"), gathered,
        [](Module* module, const RangeChange& change) { module->remapToRange(change.copied, change.destination); },
        [](Module* module, const RangeChange& change) { module->clampToRange(change.destination); });
}

void scaleRootInstruments(PasteCommandLogicToMergeGraph* logic)
{
    scaleInstruments(logic, rootsOfType<Module>(logic));
}

void scaleInstrumentsOnTracks(PasteCommandLogicToMergeGraph* logic)
{
    QList<Module*> modules;
    for (ManagedObject* object : logic->graph().copies) {
        auto* track = qobject_cast<AudioTrack*>(object);
        // Tracks that found no place are passed over along with their instruments.
        if (track && track->isConnectedToGraph()) {
            // The set has no fixed order, which does no harm here: each module is scaled on its
            // own, and only the number of changes matters for the question.
            const QSet<Module*> own = track->modules();
            modules += QList<Module*>(own.begin(), own.end());
        }
    }
    // The modules of all pasted tracks are gathered first, so the user is asked once and not once
    // per track.
    scaleInstruments(logic, modules);
}

// S3: curves whose parameter's range differs, unless they go from timeline to timeline.
void scaleCurves(PasteCommandLogicToMergeGraph* logic)
{
    const QList<RangeChange> gathered
        = gatherRangeChanges<AutomationCurve>(logic, logic->graph().copies, [logic](AutomationCurve* curve) {
              // Between two timelines a curve keeps its positions even if the ranges differ. Every
              // other pair of parameters is considered, including a move from a game parameter to
              // a timeline.
              return !(isOfEntity(copiedParameter(logic, curve), "Timeline") && isOfEntity(curve->parameter(), "Timeline"));
          });
    scaleOrFit<AutomationCurve>(
        logic, QStringLiteral("automation curve"), gathered,
        [](AutomationCurve* curve, const RangeChange& change) {
            curve->rescalePositions(
                change.copied.first, change.copied.second, change.destination.first, change.destination.second);
        },
        [](AutomationCurve* curve, const RangeChange& change) {
            curve->trimToRange(change.destination.first, change.destination.second);
        });
}

// S4: trigger conditions whose parameter's range differs.
void scaleConditions(PasteCommandLogicToMergeGraph* logic)
{
    // The filter accepts every condition, so here only the connection to the graph and the
    // differing range decide.
    const QList<RangeChange> gathered
        = gatherRangeChanges<ParameterCondition>(logic, logic->graph().copies, [](ParameterCondition*) { return true; });
    scaleOrFit<ParameterCondition>(
        logic, QStringLiteral("parameter condition"), gathered,
        [](ParameterCondition* condition, const RangeChange& change) {
            condition->remapToRange(change.copied, change.destination);
        },
        [](ParameterCondition* condition, const RangeChange& change) { condition->clampToRange(change.destination); });
}

// M6: pasted automation tracks without a track go onto the holder.
void attachAutomationTracks(PasteCommandLogicToMergeGraph* logic, AudioTrack* holder)
{
    for (ManagedObject* object : logic->graph().copies) {
        // An automation track copied together with its audio track already has one and stays
        // there. The others came with a pasted instrument or effect and need a track at the
        // destination to hold them.
        auto* automation = qobject_cast<AutomationTrack*>(object);
        if (automation && !automation->audioTrack())
            holder->addAutomationTrack(automation);
    }
}

} // namespace

PasteCommandLogic::PasteCommandLogic(Model* model, const ObjectCopyResult* graph, PasteReport* report)
    : mModel(model)
    , mGraph(graph)
    , mReport(report)
{
}

bool PasteCommandLogic::isLiveInDestination(const ManagedObject* object) const
{
    // Null counts as live, since nothing about it is foreign. Callers that need an object test for
    // null themselves, as liveTarget() and foreignTarget() do.
    if (!object)
        return true;
    // An object removed from the project fails the connection test, and one of another open
    // project fails the model test.
    return object->isConnectedToGraph() && !isInvalidObject(object) && object->model() == mModel;
}

Workspace* PasteCommandLogic::workspace() const
{
    Entity* entity = mModel ? mModel->entity(QStringLiteral("Workspace")) : nullptr;
    if (!entity)
        return nullptr;
    // The set has no order, so taking its first element relies on a model holding a single
    // Workspace.
    const QSet<ManagedObject*> instances = entity->instances(false);
    return instances.isEmpty() ? nullptr : qobject_cast<Workspace*>(*instances.begin());
}

PasteCommandLogicToFilterDestination::PasteCommandLogicToFilterDestination(
    Model* model, const ObjectCopyResult* graph, PasteReport* report, ManagedObject* candidate)
    : PasteCommandLogic(model, graph, report)
    , mCandidate(candidate)
{
}

PasteCommandLogicToGenerateDestination::PasteCommandLogicToGenerateDestination(Model* model,
    const ObjectCopyResult* graph, PasteReport* report, ManagedRelationship* relationship, ManagedObject* referenced)
    : PasteCommandLogic(model, graph, report)
    , mRelationship(relationship)
    , mReferenced(referenced)
{
}

ManagedObject* PasteCommandLogicToGenerateDestination::referringObject() const
{
    return mRelationship ? mRelationship->owner() : nullptr;
}

ManagedObject* PasteCommandLogicToGenerateDestination::target() const
{
    // An object outside the copy can be represented by a GenericShallowCopy, which leads to the
    // original. Anything else is its own target. The result can be null, which liveTarget() and
    // foreignTarget() both allow for.
    auto* shallow = qobject_cast<GenericShallowCopy*>(mReferenced);
    return shallow ? shallow->referencedObject() : mReferenced;
}

ManagedObject* PasteCommandLogicToGenerateDestination::liveTarget() const
{
    ManagedObject* object = target();
    return object && isLiveInDestination(object) ? object : nullptr;
}

ManagedObject* PasteCommandLogicToGenerateDestination::foreignTarget() const
{
    ManagedObject* object = target();
    // The counterpart of liveTarget(): for a given target exactly one of the two is not null, and
    // without a target both are. "Foreign" covers an object of another project as well as one that
    // has been removed from this one.
    return object && !isLiveInDestination(object) ? object : nullptr;
}

void PasteCommandLogicToGenerateDestination::decide(const ManagedObjectPtr& object)
{
    // The last decision wins, so a rule that runs later can replace an earlier one. The separate
    // flag is needed because null is a valid decision, meaning that the reference stays empty.
    mAnswer = object;
    mDecided = true;
}

ManagedObjectPtr PasteCommandLogicToGenerateDestination::answer() const
{
    if (mDecided)
        return mAnswer;
    // Without a decision a live target is kept and a foreign one becomes null, so objects of
    // another project do not get linked into this one.
    return ManagedObjectPtr(liveTarget());
}

QString PasteDestination::text() const
{
    return QStringLiteral("Paste");
}

// A destination without rules of its own leaves references to the shared rules and to the fallback
// in answer().
void PasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination*) { }

void PasteDestination::visitFilter(PasteCommandLogicToFilterDestination*) { }

QList<ManagedObject*> PasteDestination::pastableObjects(const QList<ManagedObject*>& objects) const
{
    // Order is kept and unsuitable objects are merely left out. PasteCommand::canExecute() needs
    // just one object in the result, so a mixed clipboard still enables the command.
    QList<ManagedObject*> result;
    for (ManagedObject* object : objects) {
        if (canPaste(object))
            result.append(object);
    }
    return result;
}

void PasteDestination::accept(PasteCommandLogic* logic)
{
    if (auto* filter = qobject_cast<PasteCommandLogicToFilterDestination*>(logic)) {
        ManagedObject* candidate = filter->candidate();
        if (isOfEntity(candidate, "Snapshot")) {
            ManagedObject* mixer = filter->graph().referencedObjectByPath(candidate, QStringLiteral("mixer"));
            // A snapshot is tied to the mixer it was taken from, so it is turned down when that
            // mixer is not live here. A snapshot with no such reference passes. This is reported
            // as an error, which copyFinished() shows ahead of the modifications.
            if (mixer && !filter->isLiveInDestination(mixer)) {
                filter->report()->addError(
                    QStringLiteral("pluralize(A snapshot|Snapshots) cannot be pasted between projects."));
                filter->reject();
            }
        }
        if (isOfEntity(candidate, "SnapshotProperty")) {
            ManagedObject* object
                = filter->graph().referencedObjectByPath(candidate, QStringLiteral("automatableObject"));
            // Only this one value is dropped, without a message; the snapshot around it is judged
            // separately.
            if (object && !filter->isLiveInDestination(object))
                filter->reject();
        }
        // So is a snapshot's track of a strip gone since the copy: pasted, it would require a strip the project
        // does not hold, and the next open would leave it out.
        if (isOfEntity(candidate, "SnapshotTrack")) {
            ManagedObject* strip = filter->graph().referencedObjectByPath(candidate, QStringLiteral("mixerStrip"));
            if (strip && !filter->isLiveInDestination(strip))
                filter->reject();
        }
        // The destination's rules run even when the candidate has already been turned down, so
        // they can still add messages to the report or ask a question.
        visitFilter(filter);
    } else if (auto* generate = qobject_cast<PasteCommandLogicToGenerateDestination*>(logic)) {
        // The shared rules come before the destination's. Because the last decide() wins, a
        // destination rule must leave alone the references that are already settled here.
        leaveRootParameterToMerge(generate);
        findOrImportAudioFile(generate);
        routeForeignInputToMaster(generate);
        findOrCreateTag(generate);
        visitGenerate(generate);
    } else if (auto* merge = qobject_cast<PasteCommandLogicToMergeGraph*>(logic)) {
        visitMerge(merge);
    }
}

struct PasteFolderNaming
{
    // What is known of one folder: its items in folder order and, for each entity, the names in
    // use in folded case. "Boom" and "boom" therefore collide, while an event and a folder may
    // share a name.
    struct Folder
    {
        QList<WorkspaceItem*> items;
        QHash<const Entity*, QSet<QString>> namesInUse;
    };
    // Keyed by the folder's address and kept up to date only by the pastes themselves. If folders
    // change in another way between pastes, the entries have to be dropped with
    // clearFolderNaming().
    QHash<const ManagedObject*, Folder> folders;
};

WorkspaceItemPasteDestination::~WorkspaceItemPasteDestination() = default;

std::shared_ptr<PasteFolderNaming> WorkspaceItemPasteDestination::newFolderNaming()
{
    // The struct is defined in this file only, so code elsewhere can hold and share it through the
    // pointer but not look inside.
    return std::make_shared<PasteFolderNaming>();
}

void WorkspaceItemPasteDestination::clearFolderNaming(PasteFolderNaming* naming)
{
    // The shared object stays in place and only forgets what was read, so destinations that hold
    // it read their folders afresh at the next merge.
    if (naming)
        naming->folders.clear();
}

WorkspaceItemPasteDestination::WorkspaceItemPasteDestination(ManagedObject* object)
    : mItem(qobject_cast<WorkspaceItem*>(object))
{
}

Model* WorkspaceItemPasteDestination::model() const
{
    return mItem ? mItem->model() : nullptr;
}

bool WorkspaceItemPasteDestination::canPaste(ManagedObject* object) const
{
    if (!mItem || !isOfEntity(object, "WorkspaceItem"))
        return false;
    const QVariant rootType = mItem->extraAttributes().value(QStringLiteral("rootFolderType"));
    // Item and object must come from the same kind of tree, so an event does not end up among the
    // snapshots.
    if (rootType != object->extraAttributes().value(QStringLiteral("rootFolderType")))
        return false;
    // A snapshot is a folder of nested events in this model, but in the snapshot tree it is an
    // item like an event in the events tree: it goes into any snapshot group, and next to a
    // snapshot into that snapshot's group. Only snapshot groups stay on the list itself.
    const bool snapshot = isOfEntity(object, "Snapshot");
    if (rootType.toString() == QLatin1String("SnapshotList") && isOfEntity(object, "Folder") && !snapshot
        && !isExactlyOfEntity(mItem, "SnapshotList"))
        return false;
    // Next to a snapshot only snapshots can go, and next to an event only plain events. The item
    // serves as a neighbour rather than a container, since visitMerge() climbs from it to the
    // folder around it.
    if (isOfEntity(mItem, "Snapshot"))
        return snapshot;
    if (isOfEntity(mItem, "Event"))
        return isExactlyOfEntity(object, "Event");
    return true;
}

void WorkspaceItemPasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination* logic)
{
    findOrCreateReturn(logic, nullptr);
}

void WorkspaceItemPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    askAboutUnreachableReturn(logic, nullptr);
}

void WorkspaceItemPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    ManagedObject* current = mItem;
    // The climb starts at the item itself, so a general folder takes the paste in, while an event
    // or a snapshot passes it on to the folder that holds it. If none is found, nothing is
    // attached.
    while (current && !isGeneralFolder(current)) {
        auto* item = qobject_cast<WorkspaceItem*>(current);
        current = item ? item->folder() : nullptr;
    }
    auto* folder = qobject_cast<Folder*>(current);
    if (!folder)
        return;
    // The folder's items and the names in use by each kind of item are read once and kept up to
    // date as the copies go in (also across the pastes of one run that share them), so that
    // pasting thousands of items costs no walk of the folder each.
    const QList<ManagedObject*> roots = logic->graph().filteredCopies(ObjectCopyResult::TopLevelOnly);
    // Copies that are in the folder already are kept out of the names in use below. Otherwise such
    // an item would collide with its own name and be renamed for no reason.
    const QSet<ManagedObject*> pasted(roots.cbegin(), roots.cend());
    PasteFolderNaming local;
    PasteFolderNaming& naming = mNaming ? *mNaming : local;
    // This has to be read before operator[] on the next line, which adds an empty entry for a new
    // folder and would make it look known.
    const bool known = naming.folders.contains(folder);
    PasteFolderNaming::Folder& read = naming.folders[folder];
    QList<WorkspaceItem*>& items = read.items;
    QHash<const Entity*, QSet<QString>>& namesInUse = read.namesInUse;
    QSet<ManagedObject*> alreadyIn;
    if (!known) {
        items = folder->items();
        for (WorkspaceItem* sibling : qAsConst(items)) {
            if (pasted.contains(sibling))
                alreadyIn.insert(sibling);
            else
                namesInUse[sibling->entity()].insert(sibling->name().toCaseFolded());
        }
    }
    for (ManagedObject* object : roots) {
        auto* item = qobject_cast<WorkspaceItem*>(object);
        if (!item)
            continue;
        QSet<QString>& used = namesInUse[item->entity()];
        item->setName(makeUniqueNameAmong(item->name(), used, QStringLiteral("%1 (%2)")));
        // Each name is recorded at once, so that two pasted items with the same name are kept
        // apart from each other as well as from the items already there.
        used.insert(item->name().toCaseFolded());
        // A copy that is in the folder already moves within it: its place is read anew.
        const bool moved = alreadyIn.contains(item) && items.removeOne(item);
        int index = folderInsertIndex(items, item, items.size());
        if (mInNameOrder) {
            // Within its group, before the first item whose name sorts after its own.
            const int leading = leadingSubfolderCount(items);
            const auto first = items.cbegin() + (isGeneralFolder(item) ? 0 : leading);
            const auto last = isGeneralFolder(item) ? items.cbegin() + leading : items.cend();
            const QString name = item->name().toCaseFolded();
            // Subfolders lead the list, so the search covers either those or the rest. With two
            // subfolders followed by "alarm" and "door", an event "Bell" is searched from index 2
            // on and goes to index 3, before "door". An equal name goes after the existing one.
            // The binary search relies on the group being in name order already.
            index = int(std::upper_bound(first, last, name,
                            [](const QString& own, const WorkspaceItem* other) {
                                return own < other->name().toCaseFolded();
                            })
                - items.cbegin());
        }
        folder->insertItem(index, item);
        if (moved)
            items = folder->items();
        else
            items.insert(index, item);
    }
    // There is no destination event here, so nested events are placed by the folder path they were
    // copied from.
    mergeNestedEvents(logic, nullptr);
}

AutomatableObjectPasteDestination::AutomatableObjectPasteDestination(ManagedObject* holder, ManagedObject* target)
    : mHolder(holder)
    , mTarget(target)
{
}

Model* AutomatableObjectPasteDestination::model() const
{
    return mHolder ? mHolder->model() : nullptr;
}

bool AutomatableObjectPasteDestination::canPaste(ManagedObject* object) const
{
    if (!mHolder || !mTarget)
        return false;
    if (isOfEntity(object, "Modulator")) {
        auto* target = qobject_cast<AutomatableObject*>(mTarget);
        const QByteArray name = object->stringPropertyValue("nameOfPropertyBeingModulated").toLatin1();
        // The modulator names the property it acts on, and the target must have a property of that
        // name that can be modulated. A modulator for a property the target lacks is thus refused
        // before the paste begins.
        if (!target || name.isEmpty() || !target->property(name))
            return false;
        AutomatablePropertyAccessor accessor(target, name);
        return accessor.isModulatable();
    }
    if (isOfEntity(object, "AutomationTrack"))
        return !isExactlyOfEntity(eventOf(mHolder), "ProfilerSession");
    return false;
}

void AutomatableObjectPasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination* logic)
{
    findOrCreateEventParameter(logic, eventOf(mHolder));
}

void AutomatableObjectPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    // Attaching has to come first: scaleCurves() skips curves that are not connected to the graph,
    // and a new curve becomes connected through its automation track.
    attachToTarget(logic, mHolder, mTarget);
    scaleCurves(logic);
}

void AutomatableObjectPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    rejectForeignTransitionItem(logic, eventOf(mHolder));
}

EffectChainPasteDestination::EffectChainPasteDestination(ManagedObject* chain, ManagedObject* anchor)
    : mChain(chain)
    , mAnchor(anchor)
{
}

Model* EffectChainPasteDestination::model() const
{
    return mChain ? mChain->model() : nullptr;
}

Event* EffectChainPasteDestination::chainEvent() const
{
    return eventOf(mChain);
}

bool EffectChainPasteDestination::canPaste(ManagedObject* object) const
{
    // The chain must belong to a bus. A fader is turned down by its exact class, although the test
    // for mixer effects alone could let it in.
    return mChain && !mChain->relationshipDestinations("bus").isEmpty() && isOfEntity(object, "MixerEffect")
        && !isExactlyOfEntity(object, "MixerBusFader");
}

void EffectChainPasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination* logic)
{
    Event* event = chainEvent();
    findOrCreateReturn(logic, event);
    findOrCreateEventParameter(logic, event);
}

void EffectChainPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    auto* chain = qobject_cast<EffectChain*>(mChain);
    if (!chain)
        return;
    for (ManagedObject* object : logic->graph().filteredCopies(ObjectCopyResult::TopLevelOnly)) {
        auto* effect = qobject_cast<MixerEffect*>(object);
        if (!effect)
            continue;
        // The anchor's index is looked up again for each effect, because each insertion pushes the
        // anchor one place down. Effects A and B pasted before X thus end up as A, B, X. Without
        // an anchor, or with one that is not in the chain, effects are appended.
        const int anchor = mAnchor ? chain->indexOfEffect(qobject_cast<MixerEffect*>(mAnchor)) : -1;
        chain->insertEffect(anchor >= 0 ? anchor : chain->effects().size(), effect);
    }
    auto* bus = qobject_cast<MixerBus*>(chain->relationshipDestinations("bus").value(0));
    // Automation tracks need an audio track to hold them, and only a bus owned by one can supply
    // it. This comes before scaleCurves(), which needs the curves connected.
    if (AudioTrack* holder = bus ? bus->ownerTrack() : nullptr)
        attachAutomationTracks(logic, holder);
    scaleCurves(logic);
}

void EffectChainPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    // Null for a chain of the project mixer. That is what makes the rules on spatial effects and
    // automation apply below.
    Event* event = chainEvent();
    askAboutUnreachableReturn(logic, event);
    rejectSpatialEffectOutsideEvent(logic, event);
    rejectSecondSendToReturn(logic, mChain);
    rejectAutomationOutsideEvent(logic, event);
    rejectForeignTransitionItem(logic, event);
}

AutomationCurvePasteDestination::AutomationCurvePasteDestination(
    ManagedObject* automationTrack, ManagedObject* parameter)
    : mAutomationTrack(automationTrack)
    , mParameter(parameter)
{
}

Model* AutomationCurvePasteDestination::model() const
{
    return mAutomationTrack ? mAutomationTrack->model() : nullptr;
}

QString AutomationCurvePasteDestination::text() const
{
    return QStringLiteral("Paste Curve");
}

void AutomationCurvePasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    auto* track = qobject_cast<AutomationTrack*>(mAutomationTrack);
    auto* parameter = qobject_cast<Parameter*>(mParameter);
    if (!track || !parameter)
        return;
    // The pasted curve replaces the one the track has for the parameter.
    if (AutomationCurve* existing = track->automationCurveForParameter(parameter))
        existing->deleteObject();
    for (AutomationCurve* curve : rootsOfType<AutomationCurve>(logic)) {
        // The curve is a root, so leaveRootParameterToMerge() left its parameter empty and this
        // link does not add to an old one.
        curve->addRelationshipDestination("parameter", parameter);
        curve->addRelationshipDestination("automationTrack", track);
    }
    // The two steps work on different axes: this one sets the points' values to suit the property,
    // the next one moves their positions along the parameter. Both can apply to one curve.
    fitCurvesToUnits(logic);
    scaleCurves(logic);
}

bool AutomationCurvePasteDestination::canPaste(ManagedObject* object) const
{
    return mAutomationTrack && isOfEntity(object, "AutomationCurve");
}

// The separate flag lets 0 be a real position instead of a sign that none was given.
AudioTrackPasteDestination::AudioTrackPasteDestination(ManagedObject* track, ManagedObject* parameter, double position)
    : mTrack(track)
    , mParameter(parameter)
    , mHasPosition(true)
    , mPosition(position)
{
}

// Without a position the paste goes to the parameter's cursor, which is read when the merge runs
// and not when the destination is made.
AudioTrackPasteDestination::AudioTrackPasteDestination(ManagedObject* track, ManagedObject* parameter)
    : mTrack(track)
    , mParameter(parameter)
    , mHasPosition(false)
    , mPosition(0.0)
{
}

Model* AudioTrackPasteDestination::model() const
{
    // The model comes from the parameter, because a destination for markers can do without a
    // track.
    return mParameter ? mParameter->model() : nullptr;
}

bool AudioTrackPasteDestination::canPaste(ManagedObject* object) const
{
    if (!mParameter)
        return false;
    // Markers need only a timeline and no track. Instruments need a group track that belongs to
    // the same event as the parameter; without that test they could be placed on one event's track
    // and another event's axis.
    if (isOfEntity(object, "Marker"))
        return isExactlyOfEntity(mParameter, "Timeline") && !isExactlyOfEntity(eventOf(mParameter), "ProfilerSession");
    return mTrack && eventOf(mTrack) == eventOf(mParameter) && isOfEntity(mTrack, "GroupTrack")
        && (isOfEntity(object, "Sound") || isExactlyOfEntity(object, "SnapshotModule"));
}

void AudioTrackPasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination* logic)
{
    Event* event = eventOf(mParameter);
    findOrCreateEventParameter(logic, event);
    // The two rules do not get in each other's way: the first decides only on parameters, the
    // second only on markers.
    dropForeignTransitionMarker(logic, event);
}

void AudioTrackPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    auto* track = qobject_cast<AudioTrack*>(mTrack);
    auto* parameter = qobject_cast<Parameter*>(mParameter);
    if (!parameter)
        return;
    const double x = mHasPosition ? mPosition : parameter->cursorPosition();
    // Track and parameter are set before the other steps, since the scaling helpers take only
    // connected instruments and compare against the parameter they have now. Setting the parameter
    // also fills the gap that leaveRootParameterToMerge() left.
    if (track) {
        for (Module* module : rootsOfType<Module>(logic)) {
            module->setAudioTrack(track, false);
            module->setParameter(parameter, false);
        }
    }
    // For a game parameter the cast gives null, and attachMarkers() then does nothing.
    attachMarkers(logic, qobject_cast<Timeline*>(parameter), x);
    if (track)
        attachAutomationTracks(logic, track);
    // Nested events are placed before the scaling steps, so that conditions and curves inside them
    // are connected and get considered.
    mergeNestedEvents(logic, parameter->event());
    scaleRootInstruments(logic);
    scaleConditions(logic);
    scaleCurves(logic);
    // Placing comes last because it overwrites the starts, while scaling needs them as they were
    // in the copied range. After a cancel the command takes the paste back, so there is nothing
    // left to place.
    if (!logic->report()->isCancelled())
        placeInstruments(logic, x);
}

void AudioTrackPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    // The event is that of the parameter and not of the track, which can be missing when markers
    // are pasted.
    Event* event = eventOf(mParameter);
    rejectRecursiveEventSound(logic, event);
    rejectAutopitchOnTimeline(logic, mParameter);
    rejectConditionOnOwnParameter(logic, mParameter);
    rejectForeignTransitionItem(logic, event);
}

EventPasteDestination::EventPasteDestination(ManagedObject* event, ManagedObject* anchorTrack, bool rename)
    : mEvent(event)
    , mAnchorTrack(anchorTrack)
    , mRename(rename)
{
}

Model* EventPasteDestination::model() const
{
    return mEvent ? mEvent->model() : nullptr;
}

bool EventPasteDestination::canPaste(ManagedObject* object) const
{
    // Snapshots and profiler sessions are event-like too, so they have to be excluded by name or
    // they would take tracks as an ordinary event does.
    return mEvent && !isOfEntity(mEvent, "Snapshot") && !isOfEntity(mEvent, "ProfilerSession") && isOfEntity(object, "AudioTrack");
}

void EventPasteDestination::visitGenerate(PasteCommandLogicToGenerateDestination* logic)
{
    Event* event = eventOf(mEvent);
    findOrCreateReturn(logic, event);
    findOrCreateEventParameter(logic, event);
}

void EventPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    auto* event = qobject_cast<Event*>(mEvent);
    if (!event)
        return;
    auto* master = event->masterTrack() ? qobject_cast<MixerGroup*>(event->masterTrack()->bus()) : nullptr;
    // Each track goes directly after the anchor, so several end up in reverse copy order.
    const auto insert = [&](AudioTrack* track, QList<AudioTrack*> tracks, bool group) {
        // With tracks T1 and T2 and the anchor T1, pasting A and then B gives T1, A, T2 and then
        // T1, B, A, T2. If the anchor is missing or is not in this list, tracks are appended and
        // keep their copy order.
        const int anchor = tracks.indexOf(qobject_cast<AudioTrack*>(mAnchorTrack));
        const int index = anchor >= 0 ? anchor + 1 : tracks.size();
        // The pasted track's bus is sent to this event's master bus, so that its sound runs
        // through the mixer of the event it now belongs to.
        if (auto* bus = qobject_cast<MixerBus*>(track->bus()); bus && master)
            bus->setOutput(master);
        if (group)
            event->insertGroupTrack(index, track);
        else
            event->insertReturnTrack(index, track);
        // The list was taken before the insertion, so a track does not collide with its own name.
        // The loops below read it anew for each track, so the names of tracks pasted just before
        // do count.
        if (mRename) {
            QStringList names;
            for (AudioTrack* other : qAsConst(tracks))
                names << other->name();
            track->setName(makeUniqueName(track->name(), names, QStringLiteral("%1 (%2)")));
        }
    };
    for (GroupTrack* track : rootsOfType<GroupTrack>(logic)) {
        const QList<GroupTrack*> tracks = event->groupTracks();
        insert(track, QList<AudioTrack*>(tracks.begin(), tracks.end()), true);
    }
    for (ReturnTrack* track : rootsOfType<ReturnTrack>(logic)) {
        const QList<ReturnTrack*> tracks = event->returnTracks();
        insert(track, QList<AudioTrack*>(tracks.begin(), tracks.end()), false);
    }
    // The tracks are in the event by now, so the steps from here on find their instruments,
    // conditions and curves connected to the graph.
    mergeNestedEvents(logic, event);
    scaleInstrumentsOnTracks(logic);
    scaleConditions(logic);
    scaleCurves(logic);
}

void EventPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    Event* event = eventOf(mEvent);
    rejectTrackBusReference(logic);
    askAboutUnreachableReturn(logic, event);
    rejectRecursiveEventSound(logic, event);
    rejectForeignTransitionItem(logic, event);
}

MultiSoundPasteDestination::MultiSoundPasteDestination(ManagedObject* multiSound)
    : mMultiSound(multiSound)
{
}

Model* MultiSoundPasteDestination::model() const
{
    return mMultiSound ? mMultiSound->model() : nullptr;
}

bool MultiSoundPasteDestination::canPaste(ManagedObject* object) const
{
    // The tests are for the exact class, so a sound of another kind cannot be put into the
    // playlist.
    return mMultiSound && (isExactlyOfEntity(object, "SingleSound") || isExactlyOfEntity(object, "EventSound"));
}

void MultiSoundPasteDestination::visitMerge(PasteCommandLogicToMergeGraph* logic)
{
    auto* playlist = qobject_cast<MultiSound*>(mMultiSound);
    if (!playlist)
        return;
    for (ManagedObject* object : logic->graph().filteredCopies(ObjectCopyResult::TopLevelOnly)) {
        auto* sound = qobject_cast<Sound*>(object);
        if (!sound)
            continue;
        // A playlist entry has no place on an axis of its own, so the start, length and offset it
        // had on its track are replaced by fixed values, and its fades go as well.
        sound->setStart(0.0, false);
        sound->setLength(1.0);
        sound->setTimelockedOffset(0.0);
        if (ManagedObject* fade = sound->fadeInCurve())
            fade->deleteObject();
        if (ManagedObject* fade = sound->fadeOutCurve())
            fade->deleteObject();
        playlist->addSound(sound);
    }
    // The event is the one that contains the playlist. Nested events without routing go into it,
    // the others to their folder path.
    mergeNestedEvents(logic, eventOf(mMultiSound));
}

void MultiSoundPasteDestination::visitFilter(PasteCommandLogicToFilterDestination* logic)
{
    // The playlist's sounds play as part of the event around it, so an event sound inside it can
    // lead to the same endless recursion as one placed directly on a track.
    rejectRecursiveEventSound(logic, eventOf(mMultiSound));
    rejectObjectsOwnedByPastedSound(logic);
}
