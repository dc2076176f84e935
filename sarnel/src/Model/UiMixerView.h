#pragma once

#include "ManagedObject.h"

#include <QSet>

class Mixer;
class MixerStrip;

// A named subset of the project mixer's strips, shown as one tab of the mixing desk. A strip
// may belong to any number of views.
class UiMixerView : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE UiMixerView() = default;

    QString name() const { return stringPropertyValue("name"); }
    void setName(const QString& name) { setPropertyValue("name", name); }
    // The name, or "Mixer View" while it is empty.
    QString displayName() const;
    QSet<MixerStrip*> assignedStrips() const;
    void addAssignedStrip(MixerStrip* strip);
    void removeAssignedStrip(MixerStrip* strip);
    Mixer* mixer() const;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void nameChanged(const QString& name);
    void displayNameChanged(const QString& displayName);
    void stripAdded(MixerStrip* strip);
    void stripRemoved(MixerStrip* strip);

public slots:
    void emitDisplayNameChanged();
};
