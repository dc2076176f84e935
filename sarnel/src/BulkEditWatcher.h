#pragma once

#include "BulkEditModel.h"
#include "BulkEditResult.h"

#include <QObject>
#include <QPointer>

// Follows the bulk-edit result of one target object and re-emits its change signals;
// embedded in controls and property accessors.
class BulkEditWatcher : public QObject
{
    Q_OBJECT
public:
    explicit BulkEditWatcher(QObject* parent = nullptr);

    ManagedObject* target() const { return mTarget; }
    void setTarget(ManagedObject* object);
    BulkEditModel* bulkEditModel() const { return mBulkEditModel; }
    void setBulkEditModel(BulkEditModel* model);
    bool isEnabled() const { return mEnabled; }

    // The held result's equivalent objects while it exists and the model is enabled.
    QList<ManagedObject*> equivalentObjects() const;

signals:
    void equivalentObjectsChanging();
    void equivalentObjectsChanged();

private slots:
    void setEnabled(bool enabled);
    void checkIfResultNeedsRecomputing(BulkEditResult* result);

private:
    void recomputeResult();

    ManagedObject* mTarget = nullptr;
    QPointer<BulkEditModel> mBulkEditModel;
    BulkEditResultWeakPointer mResult;
    bool mEnabled = true;
};
