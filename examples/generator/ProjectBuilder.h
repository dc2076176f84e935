#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QString>

#include <initializer_list>

class AudioFile;
class AutomatableObject;
class Bank;
class Event;
class GameParameter;
class Marker;
class Module;
class MultiSound;
class Parameter;
class Platform;
class SingleSound;
class Workspace;

// Makes the objects of a generated project through the tool's model, as the tool's commands
// make them: asset folders with their encoding, audio files, events in folders with their
// instruments, markers, parameters, automation and trigger conditions, and banks. Keeps what it
// made alive.
class ProjectBuilder
{
public:
    explicit ProjectBuilder(Workspace* workspace);
    ~ProjectBuilder();

    // A folder asset ("SFX/") with its own setting for the platform when a format is given.
    void addAssetFolder(const QString& path, Platform* platform, int format);
    // An audio file at the path below the assets folder, of the length, channels and 48 kHz.
    AudioFile* addAudioFile(const QString& path, double seconds, int channels);
    // An event in the folder ("SFX/Footsteps"), 2D or 3D, with one empty group track.
    Event* addEvent(const QString& folderPath, const QString& name, bool is2D = true);
    // A 2D event in the folder with one sound of the file on its timeline.
    Event* addEvent(const QString& folderPath, const QString& name, AudioFile* file, double seconds);

    // A sound of the file on the event's first track, placed on the parameter (the timeline
    // when null).
    SingleSound* addSound(Event* event, AudioFile* file, double start, double length, Parameter* on = nullptr);
    // A multi instrument holding a sound of each file, in order.
    MultiSound* addMultiSound(Event* event, const QList<AudioFile*>& files, double start, double length);
    // An instrument of the entity ("SoundScatterer", "EventSound", "ProgrammerSound") on the
    // event's first track and its timeline.
    Module* addInstrument(Event* event, const char* entity, double start, double length);
    // A sound of the file appended to the multi sound.
    SingleSound* addEntry(MultiSound* multi, AudioFile* file);

    // A marker of the entity on the event's timeline and first marker track; regions get the
    // length.
    Marker* addMarker(Event* event, const char* entity, double position, double length = 0.0);
    // A game parameter of the event with the range and initial value.
    GameParameter* addParameter(Event* event, const QString& name, double minimum, double maximum, double initial);
    // A trigger condition on the owner (an instrument or a loop region) over part of the range.
    void addCondition(AutomatableObject* owner, GameParameter* parameter, double minimum, double maximum);

    struct Point
    {
        double position;
        float value;
    };
    // An automation curve of the object's property over the parameter, through the points.
    void addAutomation(AutomatableObject* object, const QString& property, Parameter* parameter,
        std::initializer_list<Point> points);
    // A modulator of the entity on the object's property.
    AutomatableObject* addModulator(AutomatableObject* object, const char* entity, const QString& property);

    // A bank holding the events.
    Bank* addBank(const QString& name, const QList<Event*>& events);

    // A new object of the entity made through the tool's factory, kept alive.
    ManagedObject* make(ManagedObject* parent, const char* entity);
    // An object made elsewhere (a plug-in's effect or sound), kept alive.
    ManagedObject* keep(const ManagedObjectPtr& object);
    // An instrument made elsewhere placed on the event's first track and its timeline.
    Module* place(Event* event, const ManagedObjectPtr& instrument, double start, double length);

private:
    Module* addInstrumentOn(Event* event, const char* entity, double start, double length, Parameter* on);
    Module* placed(const ManagedObjectPtr& made, double start, double length);

    Workspace* mWorkspace;
    QList<ManagedObjectPtr> mHeld;
};
