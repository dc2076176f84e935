#pragma once

#include "Editor/BreadcrumbsWidget.h"
#include "ManagedObjectPtr.h"

class ManagedObject;
class Snapshot;
class UiMixerView;

// The breadcrumb bar of an editor stack: one crumb per opened object (the mixer, a mixer view,
// a snapshot, an event, a profiler session, an audio table), whose text follows the object's
// renames. An object that leaves the project leaves the bar with every object opened inside it.
class MixerBreadcrumbsWidget : public BreadcrumbsWidget
{
    Q_OBJECT
public:
    explicit MixerBreadcrumbsWidget(QWidget* parent = nullptr);
    ~MixerBreadcrumbsWidget() override;

    QList<ManagedObject*> objects() const;
    // Adds a crumb for an object of a kind the bar knows; true when it did.
    bool pushCrumbForManagedObject(ManagedObject* object);

signals:
    void objectPushed(ManagedObject* object);
    void objectPopped(ManagedObject* object);

public slots:
    void pushCrumbForObject(Snapshot* snapshot);
    void pushCrumbForObject(UiMixerView* uiMixerView);
    void popTopObject();
    void pushObject(ManagedObject* object);
    void popObject(ManagedObject* object);

private:
    bool contains(ManagedObject* object) const;

    QList<ManagedObjectPtr> mObjects;
};
