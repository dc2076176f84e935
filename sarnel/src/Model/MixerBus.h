#pragma once

#include "Model/MixerStrip.h"

class MixerGroup;
class MixerReturn;

// The base of every bus: it routes into a group bus, carries an effect chain and a panner,
// and knows its place in the routing tree. Routings that would feed a bus its own signal
// are refused.
class MixerBus : public MixerStrip
{
    Q_OBJECT
public:
    MixerGroup* output() const;
    // Routes the bus into the group (undoable). Refused, with the reason, when the group is
    // the bus itself or is fed by it.
    bool setOutput(MixerGroup* group, QString* error = nullptr);
    ManagedObject* effectChain() const { return relationshipDestinations("effectChain").value(0); }
    ManagedObject* panner() const { return relationshipDestinations("panner").value(0); }
    // The sends of the bus's effect chain, nested chains included.
    QList<ManagedObject*> sends() const;

    // The groups from the output upward, the master bus left out.
    QList<MixerGroup*> routingPath() const;
    virtual MixerBus* masterBus() const;
    Mixer* mixer() const override;
    // The names of the groups between the bus and the master, outermost first, each
    // followed by "/".
    QString path() const { return mPath; }
    QString fullPath() const { return mPath + name(); }
    virtual QString searchPath() const { return fullPath(); }
    QString objectPath() const { return QStringLiteral("bus:/") + fullPath(); }
    // True when the bus's signal reaches `target` through outputs and sends.
    bool feeds(const MixerBus* target) const;

    QHash<QString, QVariant> extraAttributes() const override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    static QString routingCycleMessage(const QString& from, const QString& to);

signals:
    void pathChanged(const QString& path);
    void searchPathChanged(const QString& searchPath);
    void routingChanged(ManagedRelationshipChangeEvent* event = nullptr);

protected slots:
    void updateCachedSearchPath();

private slots:
    void emitPathChanged();

private:
    void updatePath();

    QString mPath;
    QString mSearchPath;
};
