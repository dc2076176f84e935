/*
 * Answers an effect's questions from its plug-in record and hands that record's twin to the
 * runtime effect while in the graph. The record is looked up through the relationship on each
 * call, and without one the answers fall back to empty, false, 0 or missing. initialized() has to
 * come first, because entering and leaving the graph use the runtime effect it creates.
 */
#include "PluginEffect.h"

#include "Model/Plugin.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeEffectPlugins.h"

#include "zevo_dsp_description.h"

#include <QtEndian>

Plugin* PluginEffect::plugin() const
{
    return pluginOfOwner(this);
}

RuntimePluginEffect* PluginEffect::runtimePluginEffect() const
{
    return qobject_cast<RuntimePluginEffect*>(runtimeEffect());
}

DataPluginParameter* PluginEffect::sidechainParameter() const
{
    const Plugin* record = plugin();
    if (!record)
        return nullptr;
    // Goes through the stored parameters, not the bound description, so it can find one even while
    // no plug-in is loaded.
    for (PluginParameter* parameter : record->pluginParameters()) {
        auto* data = qobject_cast<DataPluginParameter*>(parameter);
        if (data && data->dataType() == ZEVO_DSP_DATA_SIDECHAIN)
            return data;
    }
    return nullptr;
}

QString PluginEffect::uiName() const
{
    const Plugin* record = plugin();
    return record ? record->displayName() : QString();
}

bool PluginEffect::isMissing() const
{
    // Stand-in for the runtime effect's validity: missing while no loaded plug-in is bound.
    const Plugin* record = plugin();
    return !record || record->description().isNull();
}

bool PluginEffect::supportsSidechain() const
{
    const Plugin* record = plugin();
    return record && record->description().hasSidechainParameter();
}

bool PluginEffect::is3DEffect() const
{
    const Plugin* record = plugin();
    return record && record->description().has3DAttributesParameter();
}

float PluginEffect::maximumDistanceFor3DPositioning() const
{
    const Plugin* record = plugin();
    return record ? record->maximumDistanceFor3DPositioning() : 0.0f;
}

bool PluginEffect::isEquivalentTo(const QObject* other) const
{
    const auto* effect = qobject_cast<const PluginEffect*>(other);
    if (!effect)
        return false;
    const Plugin* mine = plugin();
    const Plugin* theirs = effect->plugin();
    // An absent record is compared as an empty description, just like a record bound to nothing.
    return (mine ? mine->description() : PluginInfo()) == (theirs ? theirs->description() : PluginInfo());
}

void PluginEffect::initialized()
{
    MixerEffect::initialized();
    // Set before updateOutputFormat(), so that call already finds the runtime effect.
    setRuntimeEffect(new RuntimePluginEffect(id(), this));
    updateOutputFormat();
}

void PluginEffect::enteredGraph()
{
    if (Plugin* record = plugin()) {
        // The connection is kept so that leaving the graph cuts exactly this one; otherwise each
        // new entry would add another and repeat the signal.
        mDistanceConnection = connect(record, &Plugin::maximumDistanceFor3DPositioningChanged, this,
            &MixerEffect::maximumDistanceFor3DPositioningChanged);
        runtimePluginEffect()->setPlugin(record->runtimePlugin());
    }
    MixerEffect::enteredGraph();
}

void PluginEffect::leftGraph()
{
    disconnect(mDistanceConnection);
    // The twin is let go before the base class handles the leaving, the reverse of the order on
    // entry.
    runtimePluginEffect()->setPlugin(nullptr);
    MixerEffect::leftGraph();
}

void PluginEffect::setSidechainEnabled(bool enabled)
{
    DataPluginParameter* parameter = sidechainParameter();
    if (!parameter)
        return;
    // The four bytes must exist before the number is written into them. Enabled gives 01 00 00 00
    // on a machine of either byte order.
    QByteArray flag(4, '\0');
    qToLittleEndian<qint32>(enabled ? 1 : 0, flag.data());
    parameter->setValue(flag);
}
