#pragma once

#include "ManagedObjectItemDelegate.h"

#include <QSet>
#include <QTimer>

class QAbstractItemView;
class SourceControlDataSet;

// True when the data set has a source-control provider that is ready to work.
bool isSourceControlEnabled(ManagedObjectDataSet* dataSet);

// The browser delegate that also shows each row's source-control state: a status picture and
// tooltip lines from the project's cached states. It asks the project to refresh the states of
// rows painted for the first time, and of all shown rows every 30 s while the window is active.
class SourceControlItemDelegate : public ManagedObjectItemDelegate
{
    Q_OBJECT
public:
    SourceControlItemDelegate(ManagedObjectDataSet* dataSet, QAbstractItemView* view, QObject* parent = nullptr);
    ~SourceControlItemDelegate() override;

    // The resource path of the object's state picture; empty when the row shows none.
    QString statusIconPath(ManagedObject* object) const;
    QPixmap statusPixmap(ManagedObject* object) const override;
    QStringList statusToolTipLines(ManagedObject* object) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void updateStatusOfManagedObjects();
    void updateStatusForAllVisibleObjects();
    void removeObjectFromStatusUpdate();

private:
    SourceControlDataSet* sourceControl() const;

    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<QAbstractItemView> mView;
    QTimer mRefreshTimer;
    // The objects painted since the view's last paint event, and those last handed for refresh.
    mutable QSet<ManagedObject*> mPainted;
    QSet<ManagedObject*> mRefreshed;
};
