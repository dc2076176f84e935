#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

class ManagedObject;
class Matcher;

class BulkEditResult;
using BulkEditResultPointer = QSharedPointer<BulkEditResult>;
using BulkEditResultWeakPointer = QWeakPointer<BulkEditResult>;

// The objects equivalent to one object, computed by a matcher (owned) from a list of
// candidates. Held strongly by evaluators and callers, weakly by watchers.
class BulkEditResult : public QObject
{
    Q_OBJECT
public:
    BulkEditResult(Matcher* matcher, ManagedObject* object, QObject* parent = nullptr);
    ~BulkEditResult() override;

    // The shared result with no object that never changes.
    static BulkEditResultPointer nullResult();

    ManagedObject* object() const { return mObject; }
    QList<ManagedObject*> equivalentObjects() const { return mEquivalentObjects; }
    template <typename T> QList<T*> equivalentObjectsOfType() const;
    const QList<ManagedObject*>& input() const { return mInput; }

    // Stores the candidates and takes the matcher's answer as the equivalent objects.
    void setInput(const QList<ManagedObject*>& input);
    // Follows the equivalent objects of another result as input (none: empty input).
    void setInputResult(const BulkEditResultPointer& result);
    // Emits the changing/changed pair unless the list is the same.
    void setEquivalentObjects(const QList<ManagedObject*>& objects);

public slots:
    void update();

signals:
    void equivalentObjectsChanging();
    void equivalentObjectsChanged();

private slots:
    void updateEquivalentObjectsUsingInput();

private:
    Matcher* mMatcher;
    ManagedObject* mObject;
    QList<ManagedObject*> mEquivalentObjects;
    QList<ManagedObject*> mInput;
    BulkEditResultWeakPointer mInputResult;
};

template <typename T> QList<T*> BulkEditResult::equivalentObjectsOfType() const
{
    QList<T*> objects;
    for (ManagedObject* object : mEquivalentObjects) {
        if (T* typed = qobject_cast<T*>(object))
            objects.append(typed);
    }
    return objects;
}
