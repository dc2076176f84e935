#pragma once

#include "ObjectFileComparison.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class SourceControlDataSet;
class SubmitItem;
class ManagedObjectSubmitItem;

// Compares every changed file of the project with its head-revision copy and finds the changed
// files that belong together (new files they refer to, both halves of a move).
class FileChangeAnalyzer
{
public:
    explicit FileChangeAnalyzer(SourceControlDataSet* dataSet);

    void analyze();
    bool isProjectMigrated() const;
    bool migrated() const { return mMigrated; }
    // ".cache/<file name>#<head revision>".
    QString headRevisionCopyPath(const SourceControlFileStat& stat) const;
    bool isAssetOrBuildPath(const QString& path) const;
    ObjectFileComparison diffFile(const SourceControlFileStat& stat) const;

    // The changed files in table order.
    QStringList changedPaths() const { return mOrder; }
    const ObjectFileComparison& diff(const QString& path) const { return mDiffs.find(path).value(); }
    QSet<QString> relatedPaths(const QString& path) const { return mRelated.value(path); }

private:
    void linkFileReferences(const QString& path);
    void linkRelationshipChanges(const QString& path);
    void pairMovedFiles();

    SourceControlDataSet* mDataSet;
    bool mMigrated = false;
    QStringList mOrder;
    QHash<QString, ObjectFileComparison> mDiffs;
    QHash<QString, QSet<QString>> mRelated;
};

// Turns the changed files into submit items linked so that files needed together are
// submitted or held back together, each with the description of its changes.
class SubmitChangeListGenerator
{
public:
    explicit SubmitChangeListGenerator(SourceControlDataSet* dataSet);

    void generate();
    // In table order; the caller hands them to the user-input delegate, which owns them.
    QList<SubmitItem*> items() const { return mItems; }

private:
    SubmitItem* createItem(const ObjectFileComparison& diff, const QString& path) const;
    void linkDependencies(ManagedObjectSubmitItem* item, const FileChangeAnalyzer& analyzer);
    // Points the folder, output bus or event that a head-copy object names by id only at the
    // generated item's object of that id, else at a stand-in named like the project's object,
    // so that the dialogs can show the item's path. The project's objects are never touched.
    void resolvePlaceholders(ManagedObjectSubmitItem* item);
    void resolvePlaceholder(ManagedObject* object, const QByteArray& relationshipName);

    SourceControlDataSet* mDataSet;
    QList<SubmitItem*> mItems;
    QHash<QString, SubmitItem*> mByPath;
    QHash<QUuid, ManagedObjectSubmitItem*> mByObjectId;
    // Stand-ins for project objects, by id.
    QHash<QUuid, ManagedObjectPtr> mProxies;
};
