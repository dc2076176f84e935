#pragma once

#include "ManagedObjectPtr.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class BulkEditModel;
class ControlSurfaceBindingGroup;
class ControlSurfaceLink;
class DirectPropertyLink;
class EditorContextLink;
class GraphicsViewLink;
class LinkGroupOffset;
class ManagedObject;
class MixerStrip;
class ObjectLink;
class RelativePropertyLink;
class SelectionModelLink;

// A source of objects for link groups; the base offers nothing.
class LinkGroupObjectsList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<QObject*> objects() const { return {}; }
    virtual BulkEditModel* bulkEditModel(QObject* object) const;
    virtual ManagedObject* snapshot(QObject* object) const;

signals:
    void objectsChanged();
};

// Targets with the bulk-edit model and snapshot each is edited through.
struct LinkTargets
{
    QList<QObject*> objects;
    QList<BulkEditModel*> bulkEditModels;
    QList<ManagedObject*> snapshots;
};

// Keeps its links pointed at a window of targets: link k gets the target at the object
// offset plus k, and relative property links are shifted by the property offset.
class LinkGroup : public QObject
{
    Q_OBJECT
public:
    LinkGroup(LinkGroupObjectsList* objectsList, LinkGroupOffset* objectOffset,
        LinkGroupOffset* propertyOffset, QObject* parent = nullptr);

    const QList<ControlSurfaceLink*>& links() const { return mLinks; }
    LinkGroupObjectsList* objectsList() const { return mObjectsList; }
    LinkGroupOffset* objectOffset() const { return mObjectOffset; }
    LinkGroupOffset* propertyOffset() const { return mPropertyOffset; }

    ObjectLink* objectLink(int index);
    DirectPropertyLink* directPropertyLink(
        int index, const QByteArray& property, const QByteArray& attribute = QByteArray());
    RelativePropertyLink* relativePropertyLink(
        int objectIndex, int propertyIndex, const QByteArray& attribute = QByteArray());
    RelativePropertyLink* valuePropertyLink(int index);
    EditorContextLink* editorContextLink();
    GraphicsViewLink* graphicsViewLink();
    SelectionModelLink* selectionModelLink();

    virtual LinkTargets collectTargets(const QList<QObject*>& sources) const;
    virtual QObject* linkTarget(QObject* object) const { return object; }
    virtual int targetCount(const QList<QObject*>& objects) const { return objects.size(); }
    virtual int propertyCount(QObject* target) const
    {
        Q_UNUSED(target);
        return 0;
    }
    virtual void watchSources(const QList<QObject*>& sources) { Q_UNUSED(sources); }

    // The strip an object stands for: a strip itself, a track's bus, a snapshot property's strip.
    static MixerStrip* stripOf(QObject* object);

signals:
    void objectLinksChanged();
    void propertyLinksChanged();

public slots:
    void updateObjectLinks();
    void updatePropertyLinks();

protected:
    void addTarget(LinkTargets& targets, QObject* object) const;
    static void removeTarget(LinkTargets& targets, QObject* object);
    // Bus effects of each source's strip, in chain order.
    void addBusEffects(LinkTargets& targets, const QList<QObject*>& sources) const;
    // Follows a new owner (an effect chain or an event) through the given signals.
    void watchOwner(ManagedObject* owner, const QList<const char*>& signalSignatures);

private:
    template <typename Link> Link* singleLink();

    QList<ControlSurfaceLink*> mLinks;
    LinkGroupObjectsList* mObjectsList;
    LinkGroupOffset* mObjectOffset;
    LinkGroupOffset* mPropertyOffset;
    ManagedObjectPtr mWatchedOwner;
};

// Links to the strips of the sources (tracks become their buses).
class StripLinkGroup : public LinkGroup
{
    Q_OBJECT
public:
    using LinkGroup::LinkGroup;
    QObject* linkTarget(QObject* object) const override;
};

// Links to the effects of the first source's bus.
class EffectLinkGroup : public LinkGroup
{
    Q_OBJECT
public:
    using LinkGroup::LinkGroup;
    LinkTargets collectTargets(const QList<QObject*>& sources) const override;
    int propertyCount(QObject* target) const override;
    void watchSources(const QList<QObject*>& sources) override;
};

// The properties of the bus's effects; the fader stands for the bus itself.
class EffectPropertyLinkGroup : public EffectLinkGroup
{
    Q_OBJECT
public:
    using EffectLinkGroup::EffectLinkGroup;
    QObject* linkTarget(QObject* object) const override;
};

class SendsLinkGroup : public EffectLinkGroup
{
    Q_OBJECT
public:
    using EffectLinkGroup::EffectLinkGroup;
    LinkTargets collectTargets(const QList<QObject*>& sources) const override;
};

class EqLinkGroup : public EffectLinkGroup
{
    Q_OBJECT
public:
    using EffectLinkGroup::EffectLinkGroup;
    LinkTargets collectTargets(const QList<QObject*>& sources) const override;
};

// Links to the events of parameter sources.
class EventLinkGroup : public LinkGroup
{
    Q_OBJECT
public:
    using LinkGroup::LinkGroup;
    LinkTargets collectTargets(const QList<QObject*>& sources) const override;
    void watchSources(const QList<QObject*>& sources) override;
};

// Links to the timeline and the parameters of a parameter's event.
class ParameterLinkGroup : public EventLinkGroup
{
    Q_OBJECT
public:
    using EventLinkGroup::EventLinkGroup;
    LinkTargets collectTargets(const QList<QObject*>& sources) const override;
};

// Switches a mode between its valid and its invalid variant as its links resolve or not.
class LinkGroupValidator : public QObject
{
    Q_OBJECT
public:
    enum Mode
    {
        ObjectLinks = 0,
        PropertyLinks = 1
    };
    enum Direction
    {
        ToValidOnly = 0,
        ToInvalidOnly = 1,
        BothWays = 2
    };

    LinkGroupValidator(LinkGroup* linkGroup, ControlSurfaceBindingGroup* validGroup,
        ControlSurfaceBindingGroup* invalidGroup, int mode, int direction = BothWays,
        QObject* parent = nullptr);

    bool anyLinkValid() const;

public slots:
    void checkLinkValidity();

private:
    QPointer<LinkGroup> mLinkGroup;
    QPointer<ControlSurfaceBindingGroup> mValidGroup;
    QPointer<ControlSurfaceBindingGroup> mInvalidGroup;
    int mMode;
    int mDirection;
    bool mChecking = false;
};
