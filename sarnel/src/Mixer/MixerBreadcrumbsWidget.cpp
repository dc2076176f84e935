/*
 * Keeps a list of held objects in step with the crumbs of the base bar. Pushing checks the object,
 * appends it to the list, announces it and then adds a crumb that follows its name. Popping runs
 * the other way: the base reports a popped crumb, and the last object leaves the list in answer.
 * The removal of an object from the middle therefore goes through the crumbs, from the top down,
 * and never edits the list directly.
 */
#include "Mixer/MixerBreadcrumbsWidget.h"

#include "Framework/PaintedIcon.h"
#include "ManagedObject.h"
#include "ManagedObjectValidityTracker.h"
#include "Model/AudioTable.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/Snapshot.h"
#include "Model/UiMixerView.h"

MixerBreadcrumbsWidget::MixerBreadcrumbsWidget(QWidget* parent)
    : BreadcrumbsWidget(parent)
{
    connect(this, &BreadcrumbsWidget::crumbPopped, this, &MixerBreadcrumbsWidget::popTopObject);
    connect(ManagedObjectValidityTracker::instance(), &ManagedObjectValidityTracker::validationFailedFor, this,
            &MixerBreadcrumbsWidget::popObject);
}

MixerBreadcrumbsWidget::~MixerBreadcrumbsWidget()
{
    // The objects go without announcements: nobody follows a bar that is going away.
    blockSignals(true);
    mObjects.clear();
}

QList<ManagedObject*> MixerBreadcrumbsWidget::objects() const
{
    QList<ManagedObject*> objects;
    objects.reserve(mObjects.size());
    for (const ManagedObjectPtr& object : mObjects)
        objects.append(object.data());
    return objects;
}

bool MixerBreadcrumbsWidget::contains(ManagedObject* object) const
{
    for (const ManagedObjectPtr& held : mObjects) {
        if (held.data() == object)
            return true;
    }
    return false;
}

void MixerBreadcrumbsWidget::pushCrumbForObject(Snapshot* snapshot)
{
    pushCrumbForManagedObject(snapshot);
}

void MixerBreadcrumbsWidget::pushCrumbForObject(UiMixerView* uiMixerView)
{
    pushCrumbForManagedObject(uiMixerView);
}

bool MixerBreadcrumbsWidget::pushCrumbForManagedObject(ManagedObject* object)
{
    if (!object || contains(object))
        return false;
    // Loading comes before the graph test and before the name is read for the crumb.
    object->ensureLoaded();
    if (!object->isInGraph())
        return false;
    // Kinds in this order: a snapshot is an event too.
    if (qobject_cast<Mixer*>(object)) {
        // The object goes in before its crumb, so listeners to objectPushed run while the crumb
        // does not exist yet.
        pushObject(object);
        pushCrumb(tr("Mixing Desk"));
    } else if (auto* view = qobject_cast<UiMixerView*>(object)) {
        pushObject(view);
        CrumbWidget* crumb = pushCrumb(view->displayName());
        // The crumb is the receiver, so Qt drops the connection when the crumb is deleted.
        connect(view, &UiMixerView::displayNameChanged, crumb, &CrumbWidget::setText);
    } else if (auto* snapshot = qobject_cast<Snapshot*>(object)) {
        pushObject(snapshot);
        CrumbWidget* crumb = pushCrumb(snapshot->name(), styleIcon(QStringLiteral("Browser.Icon.SnapshotBlend")));
        connect(snapshot, &WorkspaceItem::nameChanged, crumb, &CrumbWidget::setText);
    } else if (auto* event = qobject_cast<Event*>(object)) {
        pushObject(event);
        CrumbWidget* crumb = pushCrumb(event->name(), styleIcon(QStringLiteral("Browser.Icon.EventSmall")));
        connect(event, &WorkspaceItem::nameChanged, crumb, &CrumbWidget::setText);
    } else if (auto* table = qobject_cast<AudioTable*>(object)) {
        pushObject(table);
        CrumbWidget* crumb = pushCrumb(table->name());
        connect(table, &WorkspaceItem::nameChanged, crumb, &CrumbWidget::setText);
    } else {
        return false;
    }
    return true;
}

void MixerBreadcrumbsWidget::pushObject(ManagedObject* object)
{
    if (!object)
        return;
    mObjects.append(ManagedObjectPtr(object));
    emit objectPushed(object);
}

void MixerBreadcrumbsWidget::popTopObject()
{
    if (mObjects.isEmpty())
        return;
    // Taken off the list before the signal, so a listener that calls objects() no longer finds it.
    ManagedObjectPtr object = mObjects.takeLast();
    disconnect(object.data(), nullptr, this, nullptr);
    emit objectPopped(object.data());
}

void MixerBreadcrumbsWidget::popObject(ManagedObject* object)
{
    // With mixer, view and snapshot open, removing the view pops two crumbs and leaves the mixer.
    // The loop counts on popCrumb() to shorten mObjects through crumbPopped. The test on crumbs()
    // ends it for an object that was pushed without a crumb.
    while (object && contains(object) && !crumbs().isEmpty())
        popCrumb();
}
