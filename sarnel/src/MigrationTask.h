#pragma once

#include <QDir>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class ModelManager;

// A map that answers in both directions (old path to new and new to old).
class FileMoveMap
{
public:
    void insert(const QString& from, const QString& to);
    // Records a move keyed by the path's first name: a file moved twice maps its first path
    // straight to its latest.
    void record(const QString& from, const QString& to);
    // Drops the move chain that ends at (or starts from) the path, in both directions.
    void remove(const QString& path);
    QString to(const QString& from) const { return mForward.value(from); }
    QString from(const QString& to) const { return mBackward.value(to); }
    bool isEmpty() const { return mForward.isEmpty(); }
    int size() const { return mForward.size(); }
    const QHash<QString, QString>& forward() const { return mForward; }
    const QHash<QString, QString>& backward() const { return mBackward; }
    void clear();

private:
    QHash<QString, QString> mForward;
    QHash<QString, QString> mBackward;
};

// One migration run over a set of files, from the source schema version towards the
// target. The migration steps update it as they go.
class MigrationTask : public QObject
{
    Q_OBJECT
public:
    MigrationTask();

    // The model name of the files; after each step that step's destination.
    QString source;
    // The model name wanted (empty: as far as the chain goes); during a step, the step's
    // destination.
    QString target;
    // Absolute paths still to migrate; after each step, the paths it wrote.
    QStringList files;
    // The project's folder; none (the default, ".") for a settings file's task.
    QDir projectDirectory;
    QDir stagingDirectory;
    qint32 stepCount = 0;
    qint32 stepFileCount = 0;
    qint32 stepFilesDone = 0;
    qint32 lastReportedPercentage = 0;
    FileMoveMap metadataFileMoves;
    FileMoveMap associatedFileMoves;
    // The manager whose models the steps use; null for the process-wide one.
    ModelManager* manager = nullptr;

    // Whether the steps note the values they read and cannot carry on (the conversion of a
    // legacy project and the upgrades after it, whose user is told what did not come along).
    bool noteUncarriedValues = false;
    // A value of the object's property that the step cannot carry into its destination; kept
    // once per kind (entity and property), the first object named and the others counted, and
    // logged when a kind is first met. Nothing unless `noteUncarriedValues` is set.
    void noteUncarriedValue(const QString& entity, const QString& object, const QString& property, const QVariant& value);
    // One line per kind, in the order first met.
    QStringList uncarriedValues() const;

    // Starts a step towards `destination` over `fileCount` selected files.
    void beginStep(const QString& destination, int fileCount);
    // One selected file of the step is done: reports the progress made since the last report.
    void fileDone();
    bool hasProjectDirectory() const { return projectDirectory.path() != QLatin1String("."); }
    void recordFileMove(const QString& from, const QString& to) { metadataFileMoves.record(from, to); }
    void removeFileMove(const QString& path) { metadataFileMoves.remove(path); }

    // The files of a project folder with the given suffixes per sub-folder, in the order a
    // migration takes them: the root file first ("Metadata/Workspace.xml", else `rootFile`),
    // then folder by folder in sorted order of the folder paths, each folder's files by name.
    // Per-user companion files are left out.
    // A fixed order makes a migration give the same bytes on every run, and a step that needs
    // the workspace or the mixer before what refers to them finds them first.
    static QStringList projectFilesInOrder(
        const QDir& project, const QMap<QString, QSet<QString>>& suffixesByFolder, const QString& rootFile);

signals:
    void progressMade(int delta, int total);

private:
    struct UncarriedKind
    {
        QString kind;
        QString line;
        int more = 0;
    };
    QList<UncarriedKind> mUncarried;
};
