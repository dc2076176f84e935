#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class AudioFile;
class Event;
class Folder;
class GroupTrack;
class QButtonGroup;
class QComboBox;

// The options of events made from audio files: 3D, 2D or a copy of a default event, and for
// several files one event per file, one event with a multi sound or one track per file. The
// last choices are kept for the next dialog of the session.
class EventCreationOptionWidget : public QWidget
{
    Q_OBJECT
public:
    enum EventType
    {
        Event3D = 0,
        Event2D = 1,
        DefaultEvent = 2,
    };
    enum AdditionalOption
    {
        EventPerAudioFile = 0,
        OneMultiSound = 1,
        TrackPerAudioFile = 2,
    };
    static int lastEventType;
    static int lastAdditionalOption;

    EventCreationOptionWidget(const QList<Event*>& defaultEvents, bool severalFiles, QWidget* parent = nullptr);

    Event* chosenDefaultEvent() const;
    int additionalOption() const { return mAdditionalOption; }
    QButtonGroup* eventTypeButtons() const { return mTypeButtons; }
    QButtonGroup* additionalOptionButtons() const { return mOptionButtons; }
    QComboBox* defaultEventBox() const { return mDefaultEvents; }

public slots:
    void eventTypeSelectionChanged(int id);
    void defaultEventSelectionChanged(int index);
    void additionalOptionChanged(int id);

private:
    QPointer<QObject> mDefaultEvent;
    int mAdditionalOption = EventPerAudioFile;
    QButtonGroup* mTypeButtons = nullptr;
    QButtonGroup* mOptionButtons = nullptr;
    QComboBox* mDefaultEvents = nullptr;
};

// The "Create Event" dialog: after Create, the files are made (or found) audio files of the
// project and the events are built in the target folder as one undo step.
class EventCreationDialog : public QDialog
{
    Q_OBJECT
public:
    EventCreationDialog(const QList<Event*>& defaultEvents, const QStringList& paths, Folder* folder, int index);

    EventCreationOptionWidget* options() const { return mOptions; }
    void createEvents();

private:
    Event* createEvent(const QString& name, int index);
    void createEventForAudioFile(AudioFile* file, int index);
    void createEventWithMultiSound(const QList<AudioFile*>& files);
    void createEventWithTrackPerAudioFile(const QList<AudioFile*>& files);

    QStringList mPaths;
    QPointer<Folder> mFolder;
    int mIndex;
    EventCreationOptionWidget* mOptions;
};
