#include "ControlSurfaces/LinkGroup.h"

#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "Model/AudioTrack.h"
#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerEffect.h"
#include "Model/MixerSend.h"
#include "Model/Parameter.h"
#include "Model/SnapshotProperty.h"
#include "Model/ThreeEQEffect.h"
#include "Model/Timeline.h"

#include <QScopedValueRollback>

BulkEditModel* LinkGroupObjectsList::bulkEditModel(QObject* object) const
{
    Q_UNUSED(object);
    return nullptr;
}

ManagedObject* LinkGroupObjectsList::snapshot(QObject* object) const
{
    Q_UNUSED(object);
    return nullptr;
}

LinkGroup::LinkGroup(LinkGroupObjectsList* objectsList, LinkGroupOffset* objectOffset,
    LinkGroupOffset* propertyOffset, QObject* parent)
    : QObject(parent)
    , mObjectsList(objectsList)
    , mObjectOffset(objectOffset)
    , mPropertyOffset(propertyOffset)
{
    connect(mObjectsList, &LinkGroupObjectsList::objectsChanged, this, &LinkGroup::updateObjectLinks);
    connect(mObjectOffset, &LinkGroupOffset::offsetChanged, this, &LinkGroup::updateObjectLinks);
    connect(mPropertyOffset, &LinkGroupOffset::offsetChanged, this, &LinkGroup::updatePropertyLinks);
}

ObjectLink* LinkGroup::objectLink(int index)
{
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        auto* objectLink = qobject_cast<ObjectLink*>(link);
        if (objectLink && objectLink->index() == index)
            return objectLink;
    }
    auto* made = new ObjectLink(this);
    made->setIndex(index);
    mLinks.append(made);
    return made;
}

DirectPropertyLink* LinkGroup::directPropertyLink(
    int index, const QByteArray& property, const QByteArray& attribute)
{
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        auto* direct = qobject_cast<DirectPropertyLink*>(link);
        if (direct && direct->index() == index && direct->attribute() == attribute
            && direct->attribute().isNull() == attribute.isNull() && direct->propertyName() == property)
            return direct;
    }
    auto* made = new DirectPropertyLink(this);
    made->setIndex(index);
    made->setPropertyName(property);
    made->setAttribute(attribute);
    mLinks.append(made);
    return made;
}

RelativePropertyLink* LinkGroup::relativePropertyLink(
    int objectIndex, int propertyIndex, const QByteArray& attribute)
{
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        auto* relative = qobject_cast<RelativePropertyLink*>(link);
        if (relative && relative->index() == objectIndex && relative->attribute() == attribute
            && relative->attribute().isNull() == attribute.isNull()
            && relative->propertyIndex() == propertyIndex)
            return relative;
    }
    auto* made = new RelativePropertyLink(this);
    made->setIndex(objectIndex);
    made->setPropertyIndex(propertyIndex);
    made->setAttribute(attribute);
    mLinks.append(made);
    return made;
}

RelativePropertyLink* LinkGroup::valuePropertyLink(int index)
{
    return relativePropertyLink(0, index, QByteArray());
}

template <typename Link> Link* LinkGroup::singleLink()
{
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        if (auto* found = qobject_cast<Link*>(link))
            return found;
    }
    auto* made = new Link(this);
    mLinks.append(made);
    return made;
}

EditorContextLink* LinkGroup::editorContextLink()
{
    return singleLink<EditorContextLink>();
}
GraphicsViewLink* LinkGroup::graphicsViewLink()
{
    return singleLink<GraphicsViewLink>();
}
SelectionModelLink* LinkGroup::selectionModelLink()
{
    return singleLink<SelectionModelLink>();
}

void LinkGroup::addTarget(LinkTargets& targets, QObject* object) const
{
    targets.objects.append(object);
    targets.bulkEditModels.append(mObjectsList->bulkEditModel(object));
    targets.snapshots.append(mObjectsList->snapshot(object));
}

void LinkGroup::removeTarget(LinkTargets& targets, QObject* object)
{
    for (int at = targets.objects.indexOf(object); at >= 0; at = targets.objects.indexOf(object)) {
        targets.objects.removeAt(at);
        targets.bulkEditModels.removeAt(at);
        targets.snapshots.removeAt(at);
    }
}

LinkTargets LinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets;
    for (QObject* source : sources)
        addTarget(targets, source);
    return targets;
}

MixerStrip* LinkGroup::stripOf(QObject* object)
{
    if (auto* strip = qobject_cast<MixerStrip*>(object))
        return strip;
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return qobject_cast<MixerStrip*>(track->bus());
    if (auto* property = qobject_cast<SnapshotProperty*>(object))
        return qobject_cast<MixerStrip*>(property->automatableObject());
    return nullptr;
}

void LinkGroup::addBusEffects(LinkTargets& targets, const QList<QObject*>& sources) const
{
    for (QObject* source : sources) {
        auto* bus = qobject_cast<MixerBus*>(stripOf(source));
        EffectChain* chain = bus ? bus->effectChain() : nullptr;
        if (!chain)
            continue;
        for (MixerEffect* effect : chain->effects())
            addTarget(targets, effect);
    }
}

void LinkGroup::watchOwner(ManagedObject* owner, const QList<const char*>& signalSignatures)
{
    if (owner == mWatchedOwner.data())
        return;
    if (mWatchedOwner)
        disconnect(mWatchedOwner.data(), nullptr, this, nullptr);
    mWatchedOwner = owner;
    if (!owner)
        return;
    for (const char* signal : signalSignatures)
        connect(owner, signal, this, SLOT(updateObjectLinks()));
}

void LinkGroup::updateObjectLinks()
{
    const QList<QObject*> sources = mObjectsList->objects();
    watchSources(sources);
    const LinkTargets targets = collectTargets(sources);
    const QList<QObject*>& objects = targets.objects;
    mObjectOffset->setObjectCount(targetCount(objects));
    const int offset = mObjectOffset->offset();
    QObject* shared = linkTarget(objects.value(offset));
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        if (auto* objectLink = qobject_cast<ObjectLink*>(link)) {
            const int at = offset + objectLink->index();
            objectLink->setObject(linkTarget(objects.value(at)));
            if (auto* propertyLink = qobject_cast<PropertyLink*>(link)) {
                propertyLink->setBulkEditModel(targets.bulkEditModels.value(at));
                propertyLink->setSnapshot(targets.snapshots.value(at));
            }
        } else {
            link->setObject(shared);
        }
    }
    emit objectLinksChanged();
    updatePropertyLinks();
}

void LinkGroup::updatePropertyLinks()
{
    const QList<QObject*> objects = collectTargets(mObjectsList->objects()).objects;
    QObject* shared = linkTarget(objects.value(mObjectOffset->offset()));
    mPropertyOffset->setObjectCount(propertyCount(shared));
    const int offset = mPropertyOffset->offset();
    for (ControlSurfaceLink* link : qAsConst(mLinks)) {
        if (auto* relative = qobject_cast<RelativePropertyLink*>(link))
            relative->setPropertyOffset(offset);
    }
    emit propertyLinksChanged();
}

// Subclasses

QObject* StripLinkGroup::linkTarget(QObject* object) const
{
    return stripOf(object);
}

LinkTargets EffectLinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets;
    addBusEffects(targets, sources);
    return targets;
}

int EffectLinkGroup::propertyCount(QObject* target) const
{
    return qobject_cast<MixerEffect*>(target) ? controlPropertyNames(target).size() : 0;
}

void EffectLinkGroup::watchSources(const QList<QObject*>& sources)
{
    auto* bus = qobject_cast<MixerBus*>(stripOf(sources.value(0)));
    watchOwner(bus ? bus->effectChain() : nullptr,
        { SIGNAL(effectAdded(MixerEffect*)), SIGNAL(effectInserted(int, MixerEffect*)),
            SIGNAL(effectRemoved(MixerEffect*)), SIGNAL(effectMoved(int, int)) });
}

QObject* EffectPropertyLinkGroup::linkTarget(QObject* object) const
{
    if (auto* fader = qobject_cast<MixerBusFader*>(object)) {
        if (QObject* owner = fader->chainOwnerObject())
            return owner;
    }
    return object;
}

LinkTargets SendsLinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets = EffectLinkGroup::collectTargets(sources);
    const QList<QObject*> all = targets.objects;
    for (QObject* target : all) {
        if (!qobject_cast<MixerSend*>(target))
            removeTarget(targets, target);
    }
    return targets;
}

LinkTargets EqLinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets = EffectLinkGroup::collectTargets(sources);
    const QList<QObject*> all = targets.objects;
    for (QObject* target : all) {
        if (!qobject_cast<ThreeEQEffect*>(target))
            removeTarget(targets, target);
    }
    return targets;
}

LinkTargets EventLinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets;
    for (QObject* source : sources) {
        if (auto* parameter = qobject_cast<Parameter*>(source))
            addTarget(targets, parameter->event());
    }
    return targets;
}

void EventLinkGroup::watchSources(const QList<QObject*>& sources)
{
    auto* parameter = qobject_cast<Parameter*>(sources.value(0));
    watchOwner(parameter ? parameter->event() : nullptr,
        { SIGNAL(parameterInserted(int, Parameter*)), SIGNAL(parameterRemoved(Parameter*)),
            SIGNAL(parameterMoved(int, int)) });
}

LinkTargets ParameterLinkGroup::collectTargets(const QList<QObject*>& sources) const
{
    LinkTargets targets;
    for (QObject* source : sources) {
        auto* parameter = qobject_cast<Parameter*>(source);
        Event* event = parameter ? parameter->event() : nullptr;
        if (!event)
            continue;
        addTarget(targets, event->timeline());
        for (Parameter* eventParameter : event->parameters())
            addTarget(targets, eventParameter);
    }
    return targets;
}

// Validators

LinkGroupValidator::LinkGroupValidator(LinkGroup* linkGroup, ControlSurfaceBindingGroup* validGroup,
    ControlSurfaceBindingGroup* invalidGroup, int mode, int direction, QObject* parent)
    : QObject(parent)
    , mLinkGroup(linkGroup)
    , mValidGroup(validGroup)
    , mInvalidGroup(invalidGroup)
    , mMode(mode)
    , mDirection(direction)
{
    connect(validGroup, &ControlSurfaceBindingGroup::activated, this, &LinkGroupValidator::checkLinkValidity);
    connect(
        invalidGroup, &ControlSurfaceBindingGroup::activated, this, &LinkGroupValidator::checkLinkValidity);
    if (mode == ObjectLinks)
        connect(linkGroup, &LinkGroup::objectLinksChanged, this, &LinkGroupValidator::checkLinkValidity);
    else if (mode == PropertyLinks)
        connect(linkGroup, &LinkGroup::propertyLinksChanged, this, &LinkGroupValidator::checkLinkValidity);
}

bool LinkGroupValidator::anyLinkValid() const
{
    if (!mLinkGroup)
        return false;
    for (ControlSurfaceLink* link : mLinkGroup->links()) {
        if (mMode == PropertyLinks) {
            if (auto* property = qobject_cast<PropertyLink*>(link); property && property->isTargetValid())
                return true;
        } else if (mMode == ObjectLinks) {
            if (auto* object = qobject_cast<ObjectLink*>(link); object && object->target())
                return true;
        }
    }
    return false;
}

void LinkGroupValidator::checkLinkValidity()
{
    if (mChecking || !mValidGroup || !mInvalidGroup)
        return;
    QScopedValueRollback<bool> guard(mChecking, true);
    ControlSurfaceBindingGroup* parent = mValidGroup->parentGroup();
    if (!parent)
        return;
    if (mDirection != ToValidOnly && mValidGroup->isSelected() && !anyLinkValid())
        parent->selectChild(mInvalidGroup);
    else if (mDirection != ToInvalidOnly && mInvalidGroup->isSelected() && anyLinkValid())
        parent->selectChild(mValidGroup);
}
