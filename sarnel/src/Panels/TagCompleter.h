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

private:
    ManagedObjectPtr mEvent;
    ManagedObjectPtr mWorkspace;
    QStringListModel* mModel;
};

// The project's tag names, sorted case-sensitively, less every name the event's tags carry.
QStringList tagNamesToOffer(const QList<ManagedObject*>& projectTags, const QList<ManagedObject*>& eventTags);
