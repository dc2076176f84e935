/*
 * Binds a stored plug-in record to a loaded plug-in and passes its parameters' events on.
 * refreshDescription is the centre: it runs on entering the graph, on a new identifier and on each
 * parameter added or removed, then updates the twin and the parameters' descriptors. The bound
 * description in turn decides whether edits are refused. Parameters that hold a distance are
 * tracked in a set, from which the largest value is announced.
 */
#include "Plugin.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/AutomatableObject.h"
#include "Model/Modulator.h"
#include "Model/PluginEffect.h"
#include "Model/PluginSound.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeEffectPlugins.h"
#include "Model/WorkspacePlugins.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include "zevo_dsp_description.h"

Plugin::~Plugin() = default;

AutomatableObject* Plugin::owner() const
{
    return relationshipDestinations<AutomatableObject>("owner").value(0);
}

QList<PluginParameter*> Plugin::pluginParameters() const
{
    return relationshipDestinations<PluginParameter>("pluginParameters");
}

PluginEffect* Plugin::effectOwner() const
{
    return qobject_cast<PluginEffect*>(owner());
}

PluginSound* Plugin::soundOwner() const
{
    return qobject_cast<PluginSound*>(owner());
}

PluginParameter* Plugin::parameterByName(const QString& name) const
{
    for (PluginParameter* parameter : pluginParameters()) {
        if (parameter->name() == name)
            return parameter;
    }
    return nullptr;
}

QString Plugin::displayName() const
{
    return mDescription.isNull() ? identifier() : mDescription.productName();
}

bool Plugin::isDistanceParameterName(const QString& name)
{
    // "Max Dist" counts and "Distortion" does not. The full word is tested first, so "Distortion
    // Distance" counts as well.
    return name.contains(QLatin1String("distance"), Qt::CaseInsensitive)
        || (name.contains(QLatin1String("dist"), Qt::CaseInsensitive)
            && !name.contains(QLatin1String("distortion"), Qt::CaseInsensitive));
}

float Plugin::maximumDistanceFor3DPositioning() const
{
    // Starting from 0 makes 0 the answer when there is no distance parameter or when all values
    // are negative.
    float maximum = 0.0f;
    for (PluginParameter* parameter : mDistanceParameters) {
        const float value = parameter->value().toFloat();
        if (value >= maximum)
            maximum = value;
    }
    return maximum;
}

bool Plugin::isMissing() const
{
    // The owner decides. A plug-in effect answers from this record's description, not from its
    // isMissing(), so the two do not call each other endlessly.
    const ManagedObject* own = owner();
    return !own || own->isMissing();
}

QString Plugin::boundRefusal() const
{
    // An empty text means the edit is allowed, here and in the two functions below that build on
    // the same binding.
    if (mDescription.isNull())
        return QString();
    return tr("The parameters of the plug-in \"%1\" are the ones its library describes, in its order: an edit adds, "
              "takes or moves none of them.")
        .arg(displayName());
}

QString Plugin::editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
{
    Q_UNUSED(destination)
    return relationship == "pluginParameters" ? boundRefusal() : QString();
}

QString Plugin::valueRefusal(const QByteArray& property, const QVariant& value) const
{
    // Writing the identifier it already has is let through, as it changes nothing.
    if (property != "identifier" || mDescription.isNull() || value.toString() == identifier())
        return QString();
    return tr("The plug-in \"%1\" is the one of its library that its parameters describe: its identifier stays.")
        .arg(displayName());
}

void Plugin::initialized()
{
    ManagedObject::initialized();
    // The guard keeps one twin if this runs again. It must have run before the record enters or
    // leaves the graph or is refreshed, since those use the twin without a check.
    if (!mTwin)
        mTwin = new RuntimePlugin(id(), this);
}

void Plugin::enteredGraph()
{
    // Bound before the base class acts, so whatever that sets off already finds the description
    // and the twin's session identifier.
    refreshDescription();
    ManagedObject::enteredGraph();
}

void Plugin::leftGraph()
{
    // Cleared directly, without a lookup. With no description the refusals are empty, so a
    // detached record can be edited again; the parameters keep the descriptors they last got.
    mDescription = PluginInfo();
    mTwin->setSessionIdentifier(QString());
    emit descriptionChanged();
    ManagedObject::leftGraph();
}

void Plugin::refreshDescription()
{
    WorkspacePlugins* plugins = WorkspacePlugins::instance(this);
    // Outside the graph the lookup is skipped and the result is empty, which also drops a
    // description given earlier through setDescription.
    mDescription = plugins && isInGraph() ? plugins->descriptionForPlugin(this) : PluginInfo();
    mTwin->setSessionIdentifier(mDescription.name());
    const ZEVO_DSP_DESCRIPTION* dsp = mDescription.dspDescription();
    const QList<PluginParameter*> parameters = dsp ? pluginParameters() : QList<PluginParameter*>();
    // Pairs parameters and descriptions by position, so their order matters. The loop ends at the
    // shorter list: with 5 descriptions and 3 parameters, the first 3 are updated.
    for (int i = 0; dsp && i < dsp->numparameters && i < parameters.size(); ++i)
        parameters.at(i)->updateDescriptor(dsp->paramdesc[i]);
    emit descriptionChanged();
}

void Plugin::updateMaxDistance()
{
    emit maximumDistanceFor3DPositioningChanged(maximumDistanceFor3DPositioning());
}

void Plugin::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "identifier") {
        refreshDescription();
        emit identifierChanged(event->value().toString());
    }
    ManagedObject::propertyChanged(event);
}

void Plugin::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    auto* parameter = qobject_cast<PluginParameter*>(event->destination());
    if (event->relationship()->description()->name == "pluginParameters" && parameter) {
        // Refreshed before the signal, so its receivers see the binding that fits the new
        // parameter list.
        refreshDescription();
        emit pluginParameterAdded(parameter);
        connect(parameter, &AutomatableObject::modulatorAdded, this, &Plugin::pluginParameterModulatorAdded);
        connect(parameter, &AutomatableObject::modulatorRemoved, this, &Plugin::pluginParameterModulatorRemoved);
        // The connections above report only later changes, so modulators the parameter already has
        // are announced here.
        for (Modulator* modulator : parameter->modulators())
            emit pluginParameterModulatorAdded(modulator);
        if (qobject_cast<FloatPluginParameter*>(parameter) && isDistanceParameterName(parameter->name())) {
            mDistanceParameters.insert(parameter);
            connect(parameter, &PluginParameter::valueChanged, this, &Plugin::updateMaxDistance);
            updateMaxDistance();
        }
    }
    ManagedObject::destinationAdded(event);
}

void Plugin::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    auto* parameter = qobject_cast<PluginParameter*>(event->destination());
    if (event->relationship()->description()->name == "pluginParameters" && parameter) {
        refreshDescription();
        emit pluginParameterRemoved(parameter);
        // Drops every connection from the parameter to this record at once, including the one that
        // follows a distance value.
        disconnect(parameter, nullptr, this, nullptr);
        for (Modulator* modulator : parameter->modulators())
            emit pluginParameterModulatorRemoved(modulator);
        // The set holds plain pointers, so a parameter must leave it here. Removing one that was
        // never in it does nothing, and the maximum is then taken from the rest.
        mDistanceParameters.remove(parameter);
        updateMaxDistance();
    }
    ManagedObject::destinationRemoved(event);
}

Plugin* pluginOfOwner(const ManagedObject* object)
{
    return object ? object->relationshipDestinations<Plugin>("plugin").value(0) : nullptr;
}
