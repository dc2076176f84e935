#pragma once

#include "Model/MixerEffect.h"
#include "Model/MixerStrip.h"

class AudioTrack;
class MixerBusEffectChain;
class MixerBusMeterData;
class MixerBusPanner;
class MixerGroup;
class MixerReturn;
class RuntimeBus;
class Sidechain;

// The base of every bus: it routes into a group bus, carries an effect chain and a panner,
// and knows its place in the routing tree. Routings that would feed a bus its own signal
// are refused. Its input format (automatic, or overridden) enters the effect chain; what
// leaves the chain passes the panner, whose output is the bus's output format and climbs
// to the group the bus routes into.
class MixerBus : public MixerStrip
{
    Q_OBJECT
    // The formats a stored property takes, for the file reader and the script's set.
    Q_PROPERTY(MixerEffect::ChannelFormat overridingInputFormat READ overridingInputChannelFormat)
    Q_PROPERTY(float pitch READ pitch WRITE setPitch NOTIFY pitchChanged)
public:
    MixerGroup* output() const;
    // The event track that owns this bus; none for the project's buses.
    virtual AudioTrack* ownerTrack() const { return nullptr; }
    // Routes the bus into the group (undoable). Refused, with the reason, when the group is
    // the bus itself or is fed by it.
    bool setOutput(MixerGroup* group, QString* error = nullptr);
    MixerBusEffectChain* effectChain() const;
    MixerBusPanner* panner() const;
    // The sends of the bus's effect chain, nested chains included.
    QList<ManagedObject*> sends() const;
    // The sidechains of the bus's effect chain, nested chains included.
    QList<Sidechain*> chainSidechains() const;
    RuntimeBus* runtimeBus() const;

    float pitch() const { return floatPropertyValue(QByteArrayLiteral("pitch")); }
    void setPitch(float semitones) { setPropertyValue("pitch", semitones); }
    bool isInputFormatOverridden() const
    {
        return boolPropertyValue(QByteArrayLiteral("inputFormatOverridden"));
    }
    void setInputFormatOverridden(bool overridden) { setPropertyValue("inputFormatOverridden", overridden); }
    int overridingInputFormat() const { return intPropertyValue(QByteArrayLiteral("overridingInputFormat")); }
    MixerEffect::ChannelFormat overridingInputChannelFormat() const { return MixerEffect::ChannelFormat(overridingInputFormat()); }
    void setOverridingInputFormat(int format) { setPropertyValue("overridingInputFormat", format); }
    // The panner's override of the output format.
    bool isOutputFormatOverridden() const;
    void setOutputFormatOverridden(bool overridden);
    int overridingOutputFormat() const;
    void setOverridingOutputFormat(int format);
    // The overriding format when overridden, else the automatic one.
    int inputFormat() const;
    int automaticInputFormat() const { return mAutomaticInputFormat; }
    // The panner's output once the bus is loaded; the current input format before.
    virtual int outputFormat() const;

    // The groups from the output upward, the master bus left out.
    QList<MixerGroup*> routingPath() const;
    virtual MixerBus* masterBus() const;
    Mixer* mixer() const override;
    // A bus owns its own properties in the track hierarchy.
    AutomatableObject* owner() const override { return const_cast<MixerBus*>(this); }
    // The names of the groups between the bus and the master, outermost first, each
    // followed by "/".
    QString path() const { return mPath; }
    QString fullPath() const { return mPath + name(); }
    virtual QString searchPath() const { return fullPath(); }
    // The search path as last cached, which the browsers search; kept up to date with the path.
    QString cachedSearchPath() const { return mSearchPath; }
    QString objectPath() const { return QStringLiteral("bus:/") + fullPath(); }
    // The bus and the groups it routes through below the master.
    QSet<MixerStrip*> signalPath() const override;
    // The signal path, and for each return on it what the strips of this mixer sending into
    // it keep audible.
    void collectSoloAudible(QSet<MixerStrip*>& audible) const override;
    // The monitoring mute of the runtime bus; a bus in the graph also clears the monitoring
    // solo of the sends of its chain.
    void setMonitorMuted(bool muted);
    // The levels measured for the bus: made when its first user asks, deleted when its last
    // user leaves (or with the bus). Null while nobody watches.
    MixerBusMeterData* meterData() const { return mMeterData; }
    MixerBusMeterData* createMeterData();
    void destroyMeterData();
    // True when the bus's signal reaches `target` through outputs and sends.
    bool feeds(const MixerBus* target) const;

    QHash<QString, QVariant> extraAttributes() const override;
    // "text/plain" is the id text and the object path, so that a dropped or pasted bus
    // reads as both.
    QHash<QString, QVariant> mimeData() const override;
    // A bus routes into a group of its own mixer; a master bus into none.
    QString linkRefusal(const QByteArray& relationship, const ManagedObject* destination) const override;
    void initialized() override;
    void objectCreated() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    static QString routingCycleMessage(const QString& from, const QString& to);

public slots:
    void setAutomaticInputFormat(int format);
    // Group and return buses derive the automatic format from what feeds them.
    virtual void updateAutomaticInputFormat() { }

signals:
    void pathChanged(const QString& path);
    void searchPathChanged(const QString& searchPath);
    void pitchChanged(float pitch);
    void inputFormatChanged(int format);
    void outputFormatChanged(int format);
    void routingChanged(ManagedRelationshipChangeEvent* event = nullptr);

protected slots:
    void updateCachedSearchPath();

private slots:
    void emitPathChanged();
    void setRuntimeBusOutputFormat(int format);

private:
    void updatePath();
    void updateInputFormat();
    void connectChainToPanner();
    // The path follows the name and path of the group the bus routes into. Kept by handle: a
    // unique connect or a disconnect by signal scans the group's connections, one per input.
    void followGroupPath(MixerGroup* group);
    void stopFollowingGroupPath();

    QString mPath;
    QString mSearchPath;
    int mAutomaticInputFormat = 0;
    int mCurrentInputFormat = -1;
    QMetaObject::Connection mChainToPanner;
    MixerGroup* mPathGroup = nullptr;
    QMetaObject::Connection mGroupNameToPath;
    QMetaObject::Connection mGroupPathToPath;
    MixerBusMeterData* mMeterData = nullptr;
    int mMeterDataUsers = 0;
};
