#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QString>

class AudioFile;
class Bank;
class Event;
class Platform;
class Workspace;

// Makes the objects of a generated project through the tool's model: asset folders with their
// encoding, audio files, events with one sound each, and banks. Keeps what it made alive.
class ProjectBuilder
{
public:
    explicit ProjectBuilder(Workspace* workspace);
    ~ProjectBuilder();

    // A folder asset ("SFX/") with its own setting for the platform when a format is given.
    void addAssetFolder(const QString& path, Platform* platform, int format);
    // An audio file at the path below the assets folder, of the length, channels and 48 kHz.
    AudioFile* addAudioFile(const QString& path, double seconds, int channels);
    // A 2D event in the folder with one sound of the file on its timeline.
    Event* addEvent(const QString& folderPath, const QString& name, AudioFile* file, double seconds);
    // A bank holding the event.
    Bank* addBank(const QString& name, Event* event);

private:
    Workspace* mWorkspace;
    QList<ManagedObjectPtr> mHeld;
};
