#pragma once

#include <QObject>

class ManagedObject;

// Announces every change of an object's graph membership, process-wide.
class ManagedObjectValidityTracker : public QObject
{
    Q_OBJECT
public:
    static ManagedObjectValidityTracker* instance();

signals:
    void validationPassedFor(ManagedObject* object);
    void validationFailedFor(ManagedObject* object);
};
