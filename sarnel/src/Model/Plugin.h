#pragma once

#include "ManagedObject.h"
#include "Model/PluginInfo.h"

#include <QSet>

class AutomatableObject;
class Modulator;
class PluginEffect;
class PluginParameter;
class PluginSound;
class RuntimePlugin;

// The stored description of the plug-in a plug-in effect or sound runs: the plug-in's name
// and one parameter object per DSP parameter, in the DSP's order. While attached it binds to
// a loaded plug-in whose parameters still match; unbound, the plug-in counts as missing and
// every stored value stays.
class Plugin : public ManagedObject
{
    Q_OBJECT
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
public:
    Q_INVOKABLE Plugin() = default;
    ~Plugin() override;

    QString identifier() const { return stringPropertyValue("identifier"); }
    AutomatableObject* owner() const;
    // The owner as the one kind or the other; null when it is the other kind or there is none.
    PluginEffect* effectOwner() const;
    PluginSound* soundOwner() const;
    QList<PluginParameter*> pluginParameters() const;
    PluginParameter* parameterByName(const QString& name) const;
    PluginInfo description() const { return mDescription; }
    // Binds before the record is attached; the record's own rules decide once it is.
    void setDescription(const PluginInfo& description)
    {
        mDescription = description;
        emit descriptionChanged();
    }
    // The bound plug-in's product name, else the identifier.
    QString displayName() const;
    float maximumDistanceFor3DPositioning() const;
    RuntimePlugin* runtimePlugin() const { return mTwin; }
    // Float parameters whose name speaks of a distance (not of distortion).
    static bool isDistanceParameterName(const QString& name);

    bool isMissing() const override;
    // A plug-in bound to its library holds the parameters the library describes, in its order, under its
    // identifier: an edit that adds, takes or moves one, or names another plug-in, would leave it matching no
    // library, which no build takes.
    QString editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const override;
    QString valueRefusal(const QByteArray& property, const QVariant& value) const override;
    // Why the bound plug-in's parameters are not edited; empty while it is bound to none.
    QString boundRefusal() const;
    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setIdentifier(const QString& identifier) { setPropertyValue("identifier", identifier); }
    // Binds to the loaded plug-in of the identifier when the parameters still match it.
    Q_INVOKABLE void refreshDescription();

signals:
    void identifierChanged(const QString& identifier);
    // The description was looked up again or set: found, lost or another.
    void descriptionChanged();
    void pluginParameterAdded(PluginParameter* parameter);
    void pluginParameterRemoved(PluginParameter* parameter);
    void pluginParameterModulatorAdded(Modulator* modulator);
    void pluginParameterModulatorRemoved(Modulator* modulator);
    void maximumDistanceFor3DPositioningChanged(float distance);

private slots:
    void updateMaxDistance();

private:
    RuntimePlugin* mTwin = nullptr;
    PluginInfo mDescription;
    QSet<PluginParameter*> mDistanceParameters;
};

// The record of a plug-in effect or sound; null for other objects.
Plugin* pluginOfOwner(const ManagedObject* object);
