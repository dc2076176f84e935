#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QObject>
#include <QSet>

class ManagedObject;

// The current object and the selection of one view. Besides what was set it keeps the
// effective values that views follow: optionally only a selected current object, and
// optionally only objects in the graph.
class ManagedObjectSelectionModel : public QObject
{
    Q_OBJECT
public:
    enum Flag
    {
        CurrentMustBeSelected = 1,
        OnlyObjectsInGraph = 2,
    };

    explicit ManagedObjectSelectionModel(QObject* parent = nullptr);
    ~ManagedObjectSelectionModel() override;

    int flags() const { return mFlags; }
    void setFlags(int flags) { mFlags = flags; }

    ManagedObject* current() const { return mCurrent.data(); }
    ManagedObject* effectiveCurrent() const { return mEffectiveCurrent; }
    QList<ManagedObject*> selection() const;
    // Whether the object is in the selection, looked up without a walk of it.
    bool isSelected(ManagedObject* object) const { return mSelected.contains(object); }
    const QList<ManagedObject*>& effectiveSelection() const { return mEffectiveSelection; }

    void setCurrent(ManagedObject* object);
    void setSelection(const QList<ManagedObject*>& objects);
    void addToSelection(ManagedObject* object);
    void toggleSelection(ManagedObject* object);
    // Makes the selected object `delta` places away current, wrapping once at the ends.
    void moveCurrent(int delta);

public slots:
    void setCurrentAndSelection(ManagedObject* object);
    void setCurrentAndSelection(ManagedObjectSelectionModel* other);
    void clearCurrentAndSelection();
    // Empties the selection; the current object stays.
    void clearSelection();
    void clearFromCurrentAndSelection(ManagedObject* object);
    void removeFromSelection(ManagedObject* object);
    // Recomputes the effective values when the object is current or selected.
    void updateEffectiveModelFor(ManagedObject* object);

signals:
    void currentChanged(ManagedObject* current = nullptr, ManagedObject* oldCurrent = nullptr);
    void selectionChanged();
    void internalCurrentChanged(ManagedObject* current = nullptr, ManagedObject* oldCurrent = nullptr);
    void internalSelectionChanged();

private:
    ManagedObject* computeEffectiveCurrent();
    QList<ManagedObject*> computeEffectiveSelection();

    ManagedObjectPtr mCurrent;
    ManagedObject* mEffectiveCurrent = nullptr;
    QList<ManagedObjectPtr> mSelection;
    // The objects of the selection, which holds them: an address here is that of a live object.
    QSet<const ManagedObject*> mSelected;
    QList<ManagedObject*> mEffectiveSelection;
    int mFlags = OnlyObjectsInGraph;
    bool mComputing = false;
};

Q_DECLARE_METATYPE(ManagedObjectSelectionModel*)
