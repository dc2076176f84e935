#pragma once

#include "Model/Folder.h"
#include "Model/MixerEffect.h"
#include "Runtime/RuntimeEvent.h"

#include <QPointer>
#include <QSet>

class AudioTrack;
class EventAutomatableProperties;
class EventMixer;
class GameParameter;
class GroupTrack;
class MarkerTrack;
class MasterTrack;
class MixerEffect;
class MixerInput;
class MixerMaster;
class Parameter;
class ReturnTrack;
class Timeline;
class UserProperty;
class Workspace;

// What a sound designer authors and the game triggers: an event owns its mixer with the
// master, group and return tracks, its timeline and marker tracks, its parameters, its
// event-level properties and user properties, and the runtime twin that auditions it.
class Event : public Folder, public RuntimeEventHost
{
    Q_OBJECT
    // The format the event's mix is kept in: what the property takes, for the file reader and the script's set.
    Q_PROPERTY(MixerEffect::ChannelFormat outputFormat READ outputChannelFormat)
public:
    Q_INVOKABLE Event();
    ~Event() override;

    EventMixer* mixer() const;
    MasterTrack* masterTrack() const;
    MixerInput* mixerInput() const;
    EventAutomatableProperties* automatableProperties() const;
    Timeline* timeline() const;
    Parameter* uiLastParameterSelection() const;
    QList<GroupTrack*> groupTracks() const;
    QList<ReturnTrack*> returnTracks() const;
    QList<MarkerTrack*> markerTracks() const;
    QList<Parameter*> parameters() const;
    QList<ManagedObject*> tags() const;
    QList<UserProperty*> userProperties() const;
    QSet<ManagedObject*> banks() const;
    // The group tracks, then the return tracks, then the master track.
    virtual QList<AudioTrack*> audioTracks() const;
    Event* defaultEvent() const;
    QList<Event*> clonedEvents() const;

    bool isDefault() const { return boolPropertyValue("isDefault"); }
    QString note() const { return stringPropertyValue("note"); }
    int outputFormat() const { return intPropertyValue("outputFormat"); }
    MixerEffect::ChannelFormat outputChannelFormat() const { return MixerEffect::ChannelFormat(outputFormat()); }
    bool uiMarkerTracksVisible() const { return boolPropertyValue("uiMarkerTracksVisible"); }
    int uiMaxMarkerTracksVisible() const { return intPropertyValue("uiMaxMarkerTracksVisible"); }
    bool isReferenced() const;
    // The event is not nested in another event.
    bool isTopLevel() const;
    int indexOfMarkerTrack(const MarkerTrack* track) const;

    // Built-in parameters: the first of the kind, or null.
    GameParameter* distanceParameter() const;
    GameParameter* angleParameter() const;
    GameParameter* directionParameter() const;
    GameParameter* elevationParameter() const;
    GameParameter* eventOrientationParameter() const;
    // The timeline, the first parameter of a built-in kind, or the first named so.
    Parameter* builtInParameter(const QMetaObject* kind, const QString& name) const;
    // The lookup above, else a new parameter appended with the given range. A built-in
    // kind keeps its own name.
    Parameter* findOrCreateBuiltInParameter(
        const QMetaObject* kind, const QString& name, double minimum, double maximum);
    // Case-sensitive.
    Parameter* parameterNamed(const QString& name) const;
    // Case-insensitive.
    ManagedObject* tagNamed(const QString& name) const;
    UserProperty* userProperty(const QString& key) const;
    bool isAuditionInstanceHeld() const;

    // Edits (undoable; the caller opens the macro when several belong together).
    void insertGroupTrack(int index, ManagedObject* track);
    void insertReturnTrack(int index, ManagedObject* track);
    void insertMarkerTrack(int index, ManagedObject* track);
    // A new group track routed into the master track; an empty name gives "Audio N" with
    // the smallest free N.
    GroupTrack* addGroupTrack(const QString& name);
    void insertParameter(int index, Parameter* parameter);
    void moveParameter(int from, int to);
    // Moves each listed track in turn to just before `before` (to the end when `before` is null or
    // not in the relationship); each move an undoable relationship change.
    void moveGroupTracks(const QList<GroupTrack*>& tracks, GroupTrack* before);
    void moveReturnTracks(const QList<ReturnTrack*>& tracks, ReturnTrack* before);
    void insertTag(int index, const QString& tagName);
    void addTag(const QString& tagName);
    void removeTag(ManagedObject* tag);
    void renameTag(ManagedObject* tag, const QString& newName);
    void insertUserProperty(int index, UserProperty* property);
    void removeUserProperty(UserProperty* property);
    void setNote(const QString& note) { setPropertyValue("note", note); }
    // Clearing the flag also cuts the events made from this default.
    void setIsDefault(bool isDefault);
    // A deep copy of this default event that names it as its default, completed into the
    // graph (required relationships, the master event folder). It keeps this event's name.
    Event* createFromDefault();
    void setUiMaxMarkerTracksVisible(int count) { setPropertyValue("uiMaxMarkerTracksVisible", count); }
    void setUiLastParameterSelection(Parameter* parameter);
    // Deletes the empty marker tracks at both ends; at least one track stays.
    void removeEmptyMarkerTracks();
    // Gives a new event its mixer, tracks, timeline and marker track, names it and puts it
    // in the master event folder. A 3D event gets a spatialiser on its master bus.
    void setUpNewEvent(Workspace* workspace, bool is2D);
    // True when this event is the other or plays it through its instruments.
    bool refersTo(const Event* other) const;
    // The events that the instruments of this event's audio tracks play, in track and module order.
    QList<Event*> playedEvents() const;
    // The loops of events that play themselves through event instruments, among the events played
    // from these, each in playing order and named once: the tool never makes one, but merged or
    // edited files can hold one, which would nest instances without end when played.
    static QList<QList<Event*>> nestingLoops(const QList<Event*>& events);
    // The text of the events of the loops, one object path a line in path order.
    static QString nestingLoopsText(const QList<QList<Event*>>& loops);

    // 3D response, derived from the built-in parameters, the spatial effects on the
    // tracks' buses and the events this one plays.
    bool respondsTo3DPosition() const { return mRespondsTo3DPosition; }
    float maximumDistanceFor3DPositioning() const { return mMaximumDistance; }
    void addReferencedEvent(Event* event);
    void removeReferencedEvent(Event* event);
    void setSpatialEffects(const QSet<MixerEffect*>& effects);
    QSet<MixerEffect*> spatialEffects() const;
    // Takes the master bus's output format (inside an undo macro only) and lets the sends
    // below it re-derive theirs; then the events it plays.
    void updateOutputFormat();
    // Deletes the instruments of this event's file whose track and parameter lie in
    // different events, with a warning.
    void checkModuleConsistency();

    // RuntimeEventHost.
    QString objectPath() const override;
    RuntimeObject* programmerSoundRuntimeObject(const QUuid& instrumentId) const override;
    RuntimeEvent* runtimeEvent() const { return mRuntime.data(); }
    RuntimeObject* runtimeObject() const { return mRuntime.data(); }

    QString searchText() const override;
    QHash<QString, QVariant> mimeData() const override;
    void insertedIntoFolder() override;
    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

    Q_INVOKABLE bool isPlaying() const { return mRuntime && mRuntime->isPlaying(); }
    Q_INVOKABLE bool isStopping() const { return mRuntime && mRuntime->isStopping(); }
    Q_INVOKABLE bool isRecording() const { return mRuntime && mRuntime->isRecording(); }
    Q_INVOKABLE void returnToStart();

public slots:
    void play();
    void stopImmediate();
    void stopNonImmediate();
    void keyOff();
    void toggleRecording();
    // Writes the format only inside an undo macro while changes are recorded.
    void setOutputFormat(int format);
    void toggleUiMarkerTracksVisible();

signals:
    void markerTrackInserted(int index, MarkerTrack* track);
    void markerTrackRemoved(MarkerTrack* track);
    void audioTrackAdded(AudioTrack* track);
    void audioTrackRemoved(AudioTrack* track);
    void audioTrackMoved(AudioTrack* track);
    void parameterInserted(int index, Parameter* parameter);
    void parameterAdded(Parameter* parameter);
    void parameterRemoved(Parameter* parameter);
    void parameterMoved(int from, int to);
    void tagInserted(int index, ManagedObject* tag);
    void tagRemoved(ManagedObject* tag);
    void tagMoved(int from, int to);
    void userPropertyInserted(int index, UserProperty* property);
    void userPropertyRemoved(UserProperty* property);
    void userPropertyMoved(int from, int to);
    void playStateChanged();
    void noteChanged(const QString& note);
    void outputFormatChanged(int format);
    void uiMarkerTracksVisibleChanged(bool visible);
    void uiMaxMarkerTracksVisibleChanged(int count);
    void respondsTo3DPositionChanged(bool responds);
    void maximumDistanceFor3DPositioningChanged(float distance);

protected:
    // Default content of a new event, each part made only when missing: the event mixer with
    // the master track on its master bus (returned); the automatable properties, the timeline
    // "Timeline" and a marker track.
    MixerMaster* addDefaultMixerAndMasterTrack();
    void addDefaultTimelineAndMarkerTrack();
    // The event's runtime twin, made once as the event is set up.
    virtual RuntimeEvent* createRuntimeObject();

private slots:
    void returnParameterPlayheadsToStart();
    void returnTimelineCursorToStart();
    void update3DEffectsList();
    void updateMarkerPriorities();
    void updateRespondsTo3DPosition();
    void updateMaximumDistanceFor3DPositioning();

private:
    template <typename Kind> GameParameter* firstParameterOfKind() const;
    void updateOutputFormat(QSet<const Event*>& visited);
    bool refersTo(const Event* other, QSet<const Event*>& visited) const;
    // The events holding the event instruments that play this one.
    QList<Event*> holdingEvents() const;

    QPointer<RuntimeEvent> mRuntime;
    QSet<Event*> mReferencedEvents;
    QSet<MixerEffect*> mSpatialEffects;
    QMetaObject::Connection mRoutingConnection;
    bool mRespondsTo3DPosition = false;
    float mMaximumDistance = 0.0f;
};
