// The parts of PluginInfo and WorkspacePlugins that make and compare model objects.
#include "Entity.h"
#include "Model.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginInfo.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"
#include "Model/WorkspacePlugins.h"
#include "ObjectGraphBatch.h"

#include "zevo_dsp_description.h"

#include <QHash>
#include <QUuid>

namespace {

// Makes an instance of the named entity in the context's model, under a fresh random id. The
// result is null when there is no context, no model or no such entity, so callers test it before
// use.
ManagedObjectPtr makeObject(const ManagedObject* context, const char* entityName)
{
    Model* model = context ? context->model() : nullptr;
    Entity* entity = model ? model->entity(QString::fromLatin1(entityName)) : nullptr;
    ManagedObjectPtr made(entity ? entity->createInstance(QUuid::createUuid()) : nullptr);
    if (made)
        made->objectCreated();
    return made;
}

QString parameterName(const ZEVO_DSP_PARAMETER_DESC* description)
{
    // The name sits in a fixed-size array that may be filled to its last byte without a
    // terminator; qstrnlen stops at the array's end.
    return QString::fromUtf8(description->name, int(qstrnlen(description->name, sizeof(description->name))));
}

} // namespace

// Compares by position: the same parameters in another order do not match. An info without a DSP
// description, or a null record, never matches.
bool PluginInfo::matchesPlugin(const Plugin* record) const
{
    const ZEVO_DSP_DESCRIPTION* dsp = dspDescription();
    if (!dsp || !record)
        return false;
    const QList<PluginParameter*> parameters = record->pluginParameters();
    // Equal counts keep the index below inside the list, and a record with a surplus parameter
    // fails here.
    if (parameters.size() != dsp->numparameters)
        return false;
    for (int i = 0; i < dsp->numparameters; ++i) {
        if (!parameters.at(i)->matchesDescription(dsp->paramdesc[i]))
            return false;
    }
    return true;
}

// The identifier finds a candidate and the parameters confirm it. A plug-in found by name whose
// parameters differ gives an info without data, just like an unknown one.
PluginInfo WorkspacePlugins::descriptionForPlugin(const Plugin* record) const
{
    const PluginInfo info = record ? pluginInfoByIdentifier(record->identifier()) : PluginInfo();
    return info.matchesPlugin(record) ? info : PluginInfo();
}

// Works in two passes: the first refreshes or deletes the existing parameters, the second puts
// them in description order and makes the missing ones.
void PluginInfo::updatePlugin(Plugin* record) const
{
    const ZEVO_DSP_DESCRIPTION* dsp = dspDescription();
    if (!dsp || !record)
        return;
    // Detached while it changes.
    ManagedObject* owner = record->owner();
    if (owner)
        record->removeRelationshipDestination("owner", owner);
    QHash<QString, const ZEVO_DSP_PARAMETER_DESC*> byName;
    for (int j = 0; j < dsp->numparameters; ++j)
        byName.insert(parameterName(dsp->paramdesc[j]), dsp->paramdesc[j]);
    for (PluginParameter* parameter : record->pluginParameters()) {
        const ZEVO_DSP_PARAMETER_DESC* description = byName.value(parameter->name());
        // The kind is compared first because setFromDescription reads the part of the description
        // that belongs to the parameter's own kind.
        if (description && int(description->type) == parameter->kind())
            parameter->setFromDescription(description, true);
        // Also catches a parameter whose name stayed but whose kind changed, say float to int: it
        // is deleted here and made anew below, with the default value.
        if (!description || !parameter->matchesDescription(description))
            parameter->deleteObject();
    }
    // Before step j, places 0 to j-1 are already right. With B, A stored and A, C, B described: A
    // moves from 1 to 0, C is inserted at 1, and B is then found at 2 and stays.
    for (int j = 0; j < dsp->numparameters; ++j) {
        PluginParameter* kept = record->parameterByName(parameterName(dsp->paramdesc[j]));
        if (kept) {
            const int from = record->pluginParameters().indexOf(kept);
            if (from != j)
                record->moveRelationshipDestination("pluginParameters", from, j);
        } else if (ManagedObjectPtr made = createParameter(record, j)) {
            record->insertRelationshipDestination("pluginParameters", j, made.data());
        }
    }
    if (owner)
        record->addRelationshipDestination("owner", owner);
}

ManagedObjectPtr PluginInfo::createParameter(const ManagedObject* context, int index) const
{
    const ZEVO_DSP_DESCRIPTION* dsp = dspDescription();
    if (!dsp || index < 0 || index >= dsp->numparameters)
        return nullptr;
    // Indexed by the description's type, so the order must follow the kind() numbers: float 0, int
    // 1, bool 2, data 3.
    static const char* const entities[] = { "FloatPluginParameter", "IntPluginParameter", "BoolPluginParameter",
        "DataPluginParameter" };
    const ZEVO_DSP_PARAMETER_DESC* description = dsp->paramdesc[index];
    const int type = int(description->type);
    if (type < 0 || type > 3)
        return nullptr;
    ManagedObjectPtr made = makeObject(context, entities[type]);
    auto* parameter = qobject_cast<PluginParameter*>(made.data());
    if (!parameter)
        return nullptr;
    // Has to come before the check below, which reads the name stored here and overrides the
    // default value.
    parameter->setFromDescription(description, false);
    // One known plug-in starts in another input mode than its default.
    if (name() == QLatin1String("3Dception Source") && parameter->name() == QLatin1String("Input Mode"))
        parameter->setValue(2);
    return made;
}

ManagedObjectPtr PluginInfo::createPlugin(const ManagedObject* context) const
{
    ManagedObjectPtr made = makeObject(context, "Plugin");
    auto* record = qobject_cast<Plugin*>(made.data());
    if (!record)
        return nullptr;
    record->setDescription(*this);
    record->setIdentifier(name());
    const ZEVO_DSP_DESCRIPTION* dsp = dspDescription();
    for (int i = 0; dsp && i < dsp->numparameters; ++i) {
        // The new record serves as context, so its parameters land in the same model. A parameter
        // of unknown type is left out; the record then has fewer parameters than described and
        // matchesPlugin refuses it.
        if (ManagedObjectPtr parameter = createParameter(record, i))
            record->addRelationshipDestination("pluginParameters", parameter.data());
    }
    return made;
}

namespace {

// Makes the plug-in record first and links it to a new effect or sound. Without a record no owner
// is made, so an owner returned from here has its plug-in.
ManagedObjectPtr makeOwner(const PluginInfo& info, const ManagedObject* context, const char* entityName)
{
    const ManagedObjectPtr record = info.createPlugin(context);
    if (!record)
        return nullptr;
    ManagedObjectPtr made = makeObject(context, entityName);
    if (made)
        made->addRelationshipDestination("plugin", record.data());
    return made;
}

} // namespace

ManagedObjectPtr PluginInfo::createPluginEffect(const ManagedObject* context) const
{
    // Refuses both 0, a plug-in that takes no input, and the -1 of plug-ins that are not DSPs.
    if (!dspDescription() || inputBufferCount() <= 0)
        return nullptr;
    return makeOwner(*this, context, "PluginEffect");
}

ManagedObjectPtr PluginInfo::createPluginSound(const ManagedObject* context) const
{
    // Exactly 0 is asked for, so that -1 does not pass as a sound. With the test in
    // createPluginEffect, one plug-in never gives both an effect and a sound.
    if (!dspDescription() || inputBufferCount() != 0)
        return nullptr;
    return makeOwner(*this, context, "PluginSound");
}
