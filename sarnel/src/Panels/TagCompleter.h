#pragma once

#include "ManagedObjectPtr.h"

#include <QCompleter>

class Event;
class ManagedObject;
class QStringListModel;
class Tag;
class Workspace;

// Offers the project's tag names that the event does not carry yet, in case-sensitive order,
// matched without regard to case.
class TagCompleter : public QCompleter
{
    Q_OBJECT
public:
    explicit TagCompleter(QObject* parent = nullptr);

    void setEvent(Event* event);
    QStringListModel* stringListModel() const { return mModel; }

public slots:
    void connectToTag(Tag* tag);
    void disconnectFromTag(Tag* tag);
    void rebuildStringList();

private slots:
    // A project tag was renamed: the sorted names are gathered again.
    void rebuildForProjectChange();

private:
    void setWorkspace(Workspace* workspace);

    ManagedObjectPtr mEvent;
    ManagedObjectPtr mWorkspace;
    QStringListModel* mModel;
    // The project's tag names, sorted; gathered again after every change of the project's tags
    // and their names, so that a change of the event's tags only takes its names out.
    QStringList mProjectNames;
    bool mProjectNamesValid = false;
};

// The tags' names sorted case-sensitively.
QStringList sortedTagNames(const QList<ManagedObject*>& tags);
// The sorted names less every name the event's tags carry.
QStringList tagNamesToOffer(QStringList sortedNames, const QList<ManagedObject*>& eventTags);
