#pragma once

#include <QList>
#include <QMenu>

class ManagedObject;
class SourceControlDataSet;

// The source-control context menu of browser items: lock and unlock of buses, VCAs and events.
// The commands of the whole project (sync, commit, revert, local changes) are not part of the
// tool yet and are not offered.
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
    QList<ManagedObject*> mObjects;
    SourceControlDataSet* mDataSet;
};
