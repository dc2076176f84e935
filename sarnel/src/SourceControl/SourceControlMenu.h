#pragma once

#include <QList>
#include <QMenu>

class ManagedObject;
class SourceControlDataSet;

// The source-control context menu of browser items: syncing the selection, lock and unlock of
// buses, VCAs and events, and the commands of the whole project (sync, commit, revert, local
// changes). Commands that cannot run (no provider) are left out.
class SourceControlMenu : public QMenu
{
    Q_OBJECT

public:
    SourceControlMenu(SourceControlDataSet* dataSet, const QList<ManagedObject*>& objects, bool withItemActions,
        QWidget* parent = nullptr);

    QList<ManagedObject*> objects() const { return mObjects; }

public slots:
    void lockItems();
    void unlockItems();

private:
    void addLockActions();

    QList<ManagedObject*> mObjects;
    SourceControlDataSet* mDataSet;
};
