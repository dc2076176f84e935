#pragma once

#include <QObject>
#include <QSet>

class ManagedObject;
class ManagedObjectFileMapper;
class QTimer;

// One edit session of a data set: the object files edited since it began. The session
// ends 500 ms after the last change.
class UnitOfWork : public QObject
{
    Q_OBJECT
public:
    explicit UnitOfWork(QObject* parent = nullptr);

    bool ignoresChanges() const { return mIgnoreChanges; }
    void setIgnoreChanges(bool ignore) { mIgnoreChanges = ignore; }
    const QSet<ManagedObjectFileMapper*>& editedFiles() const { return mEditedFiles; }

    void objectChanged(ManagedObject* object);

signals:
    // The edit session ended with these files edited.
    void sessionFinished(const QSet<ManagedObjectFileMapper*>& files);

private:
    void finishSession();

    bool mIgnoreChanges = false;
    QTimer* mTimer;
    QSet<ManagedObjectFileMapper*> mEditedFiles;
};
