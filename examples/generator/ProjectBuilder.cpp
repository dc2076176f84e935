/*
 * Creates model objects through one factory call and links them into a workspace, so that a
 * project can be assembled in code. Each object that the factory makes here is also stored in
 * mHeld, and callers get raw pointers whose lifetime rests on that list. Events come first, since
 * instruments, markers, parameters and automation attach to an existing event or to something on
 * it. Instruments, whether made here or handed in, end in placed(), which holds them and sets
 * their start and length.
 */
#include "ProjectBuilder.h"

#include "AudioFile.h"
#include "Model/ADSRModulator.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Bank.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Modulator.h"
#include "Model/MultiSound.h"
#include "Model/NewObject.h"
#include "Model/ParameterCondition.h"
#include "Model/Platform.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

namespace {

// In Hz; addAudioFile() divides it by 1000, so the model stores 48.0. It has to agree with
// example::SampleRate, the rate the audio is authored with.
constexpr double SampleRate = 48000.0;

} // namespace

ProjectBuilder::ProjectBuilder(Workspace* workspace)
    : mWorkspace(workspace)
{
}

// Drops the references in mHeld, so a returned pointer outlasts the builder only if something else
// holds its object.
ProjectBuilder::~ProjectBuilder() = default;

ManagedObject* ProjectBuilder::make(ManagedObject* parent, const char* entity)
{
    // A null parent stands for the workspace, which is how assets, events and banks are made.
    ManagedObjectPtr made = createNewObject(parent ? parent : mWorkspace, QString::fromLatin1(entity));
    mHeld.append(made);
    return made.data();
}

// A negative format means no encoding setting: the folder asset is still made and held, and the
// platform is not used.
void ProjectBuilder::addAssetFolder(const QString& path, Platform* platform, int format)
{
    auto* folder = qobject_cast<EncodableAsset*>(make(nullptr, "EncodableAsset"));
    folder->initializeAssetPath(path, false);
    if (format < 0)
        return;
    auto* setting = qobject_cast<EncodingSetting*>(make(nullptr, "EncodingSetting"));
    setting->attach(folder, platform);
    setting->setEncodingFormat(format);
}

AudioFile* ProjectBuilder::addAudioFile(const QString& path, double seconds, int channels)
{
    auto* file = qobject_cast<AudioFile*>(make(nullptr, "AudioFile"));
    file->initializeAssetPath(path, false);
    file->setPropertyValue("length", seconds);
    file->setPropertyValue("channelCount", channels);
    file->setPropertyValue("frequencyInKHz", SampleRate / 1000.0);
    return file;
}

// The folder path is resolved below the master event folder and missing folders are created, so
// two events given "SFX/Footsteps" end up side by side.
Event* ProjectBuilder::addEvent(const QString& folderPath, const QString& name, bool is2D)
{
    auto* event = qobject_cast<Event*>(make(nullptr, "Event"));
    event->setUpNewEvent(mWorkspace, is2D);
    event->setName(name);
    qobject_cast<Folder*>(mWorkspace->masterEventFolder())->findOrCreateFolderPath(folderPath)->addItem(event);
    return event;
}

Event* ProjectBuilder::addEvent(const QString& folderPath, const QString& name, AudioFile* file, double seconds)
{
    // Leaves is2D at its default of true and starts the sound at 0, so it covers 0 to the given
    // seconds.
    Event* event = addEvent(folderPath, name);
    addSound(event, file, 0.0, seconds);
    return event;
}

Module* ProjectBuilder::addInstrument(Event* event, const char* entity, double start, double length)
{
    return addInstrumentOn(event, entity, start, length, nullptr);
}

Module* ProjectBuilder::addInstrumentOn(Event* event, const char* entity, double start, double length, Parameter* on)
{
    // value(0) yields null instead of failing on an event without group tracks, so the event needs
    // its first track before any instrument is added.
    auto* track = event->groupTracks().value(0);
    ManagedObjectPtr made = createNewObject(event, QString::fromLatin1(entity), [&](ManagedObject* object) {
        object->addRelationshipDestination("audioTrack", track);
        object->addRelationshipDestination("parameter", on ? on : event->timeline());
    });
    return placed(made, start, length);
}

Module* ProjectBuilder::place(Event* event, const ManagedObjectPtr& instrument, double start, double length)
{
    // A null instrument is passed back as null and nothing is held, so a caller can hand over a
    // creation result unchecked but must test what it gets.
    if (!instrument)
        return nullptr;
    // The instrument already exists, so the links that addInstrumentOn() makes during creation are
    // made here afterwards.
    instrument->addRelationshipDestination("audioTrack", event->groupTracks().value(0));
    instrument->addRelationshipDestination("parameter", event->timeline());
    return placed(instrument, start, length);
}

// Last step shared by addInstrumentOn() and place(). The object must be a non-null Module, as the
// cast result is used without a test.
Module* ProjectBuilder::placed(const ManagedObjectPtr& made, double start, double length)
{
    mHeld.append(made);
    auto* module = qobject_cast<Module*>(made.data());
    module->setStart(start, false);
    module->setLength(length, false);
    return module;
}

ManagedObject* ProjectBuilder::keep(const ManagedObjectPtr& object)
{
    mHeld.append(object);
    return object.data();
}

SingleSound* ProjectBuilder::addSound(Event* event, AudioFile* file, double start, double length, Parameter* on)
{
    // The instrument is made and placed before the edit opens; only the file assignment falls
    // inside it.
    auto* sound = qobject_cast<SingleSound*>(addInstrumentOn(event, "SingleSound", start, length, on));
    // As in the tool, the file is placed in an undoable edit, so that the event stores the output
    // format its mixer derives from the sound.
    UndoMacroScope edit(QStringLiteral("Add Sound"));
    sound->setAudioFile(file);
    return sound;
}

MultiSound* ProjectBuilder::addMultiSound(Event* event, const QList<AudioFile*>& files, double start, double length)
{
    // The entries follow the order of the list, and a file listed twice gets two entries. An empty
    // list leaves an instrument without sounds.
    auto* multi = qobject_cast<MultiSound*>(addInstrument(event, "MultiSound", start, length));
    for (AudioFile* file : files)
        addEntry(multi, file);
    return multi;
}

SingleSound* ProjectBuilder::addEntry(MultiSound* multi, AudioFile* file)
{
    // The entry joins the multi sound's own list during creation and gets no track, parameter,
    // start or length here: those belong to the multi sound.
    ManagedObjectPtr made = createNewObject(multi, QStringLiteral("SingleSound"),
        [&](ManagedObject* object) { multi->addSound(qobject_cast<Sound*>(object)); });
    mHeld.append(made);
    auto* sound = qobject_cast<SingleSound*>(made.data());
    UndoMacroScope edit(QStringLiteral("Add Sound"));
    sound->setAudioFile(file);
    return sound;
}

Marker* ProjectBuilder::addMarker(Event* event, const char* entity, double position, double length)
{
    // Track and timeline are both linked during creation; the position is set once the marker is
    // on them.
    ManagedObjectPtr made = createNewObject(event, QString::fromLatin1(entity), [&](ManagedObject* object) {
        object->addRelationshipDestination("markerTrack", event->markerTracks().value(0));
        event->timeline()->addMarker(qobject_cast<Marker*>(object));
    });
    mHeld.append(made);
    auto* marker = qobject_cast<Marker*>(made.data());
    marker->setPosition(position);
    if (auto* region = qobject_cast<Region*>(marker))
        region->setLength(length);
    return marker;
}

GameParameter* ProjectBuilder::addParameter(
    Event* event, const QString& name, double minimum, double maximum, double initial)
{
    // Unlike the other add methods, this does not put its result in mHeld. The initial value is
    // set on the parameter whether it was found or created.
    auto* parameter = qobject_cast<GameParameter*>(
        event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, minimum, maximum));
    parameter->setInitialValue(initial);
    return parameter;
}

void ProjectBuilder::addCondition(AutomatableObject* owner, GameParameter* parameter, double minimum, double maximum)
{
    // setUp() ties the condition to its parameter and owner during creation, before the range is
    // narrowed below.
    ManagedObjectPtr made = createNewObject(owner, QStringLiteral("ParameterCondition"),
        [&](ManagedObject* object) { qobject_cast<ParameterCondition*>(object)->setUp(parameter, owner); });
    mHeld.append(made);
    auto* condition = qobject_cast<ParameterCondition*>(made.data());
    condition->setMinimum(minimum);
    condition->setMaximum(maximum);
}

void ProjectBuilder::addAutomation(AutomatableObject* object, const QString& property, Parameter* parameter,
    std::initializer_list<Point> points)
{
    // A track the property already has is reused, so curves over different parameters can share
    // it. Each call still makes a new curve.
    AutomationTrack* track = object->automationTrackForProperty(property);
    if (!track)
        track = object->createAutomationTrack(property);
    // Points get position and value before they join the curve, in the order given: an engine
    // volume point { 0.25, -12 } sits at RPM 0.25 with -12 dB. An empty list leaves a curve
    // without points.
    auto* curve = qobject_cast<AutomationCurve*>(make(object, "AutomationCurve"));
    curve->setParameterAndAutomationTrack(parameter, track);
    for (const Point& p : points) {
        auto* point = qobject_cast<AutomationPoint*>(make(object, "AutomationPoint"));
        point->setPosition(p.position);
        point->setValue(p.value);
        curve->addAutomationPoint(point);
    }
}

AutomatableObject* ProjectBuilder::addModulator(AutomatableObject* object, const char* entity, const QString& property)
{
    // An ADSR envelope is bound through its own setup call, every other modulator through
    // attachTo(); both happen during creation.
    ManagedObjectPtr made = createNewObject(object, QString::fromLatin1(entity), [&](ManagedObject* modulator) {
        if (auto* envelope = qobject_cast<ADSRModulator*>(modulator))
            envelope->setupForProperty(object, property);
        else
            qobject_cast<Modulator*>(modulator)->attachTo(object, property);
    });
    mHeld.append(made);
    return qobject_cast<AutomatableObject*>(made.data());
}

Bank* ProjectBuilder::addBank(const QString& name, const QList<Event*>& events)
{
    // The bank goes straight into the master bank folder, not a subfolder, and takes the events in
    // list order.
    auto* bank = qobject_cast<Bank*>(make(nullptr, "Bank"));
    bank->setName(name);
    qobject_cast<Folder*>(mWorkspace->masterBankFolder())->addItem(bank);
    for (Event* event : events)
        bank->addEvent(event);
    return bank;
}
