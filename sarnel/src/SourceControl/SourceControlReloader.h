#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class ManagedObjectDataSet;

// Collects the object files that a revert or sync changed on disk and reloads them once the
// provider reports the operation complete. A reload that causes another completion does not
// re-enter, process-wide per data set.
class SourceControlReloader : public QObject
{
    Q_OBJECT

public:
    explicit SourceControlReloader(ManagedObjectDataSet* dataSet, QObject* parent = nullptr);

    QSet<QString> pendingPaths() const { return mPending; }

public slots:
    void checkForReload(QString path, bool hasChanged);
    void checkForReload(const QString& path);
    void reloadFiles();

private:
    ManagedObjectDataSet* mDataSet;
    QSet<QString> mPending;
};
