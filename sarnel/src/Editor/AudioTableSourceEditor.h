#pragma once

#include "Browser/TreeItem.h"
#include "Browser/TreeModel.h"
#include "ManagedObjectPtr.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class AudioTable;
class BrowserWidget;
class ManagedObjectSelectionModel;
class PathLineEdit;
class QCheckBox;
class QContextMenuEvent;
class RecursiveFileSystemScanner;
class SignalCompressor;

// One entry of an audio table: its key and its file, relative to the table's source folder.
class AudioTableEntryItem : public TreeItem
{
public:
    AudioTableEntryItem(const QString& key, const QString& filePath);

    static int itemTypeId();
    QString key() const { return mKey; }
    QString filePath() const { return mFilePath; }

    int columnCount() const override { return 2; }
    QVariant data(int column, int role) const override;
    bool setData(const QVariant& value, int column, int role) override;
    Qt::ItemFlags flags() const override;

private:
    QString mKey;
    QString mFilePath;
};

// Keeps the entry tree of an audio table in step with its source folder: rebuilt when the
// folder or the sub-folder switch changes, refreshed once a second of quiet after the files
// in the folder change. Rows whose key and file still match are kept.
class AudioTableSourceController : public QObject, public TreeModel::Controller
{
    Q_OBJECT
    Q_INTERFACES(TreeModel::Controller)
public:
    // The quiet time after folder changes before the entries are read again.
    static constexpr int RefreshDelayMilliseconds = 1000;

    AudioTableSourceController(BrowserWidget* pane, AudioTable* table, QObject* parent = nullptr);
    ~AudioTableSourceController() override;

    TreeModel* treeModel() const { return mTreeModel; }
    SignalCompressor* refreshCompressor() const { return mRefreshCompressor; }
    RecursiveFileSystemScanner* scanner() const { return mScanner; }

    QStringList selectedFilePaths() const;
    // The absolute files of the column-1 indexes.
    QStringList filePathsOfIndexes(const QModelIndexList& indexes) const;
    // The keys of the column-0 indexes.
    QStringList keysOfIndexes(const QModelIndexList& indexes) const;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags rootFlags() const override;

signals:
    void entriesCleared();
    // One refresh of the rows has finished.
    void treeModelUpdated();

public slots:
    void updateTreeModel();
    void rebuildTreeModel();
    void updateShortcuts();

private slots:
    void showContextMenu(QContextMenuEvent* event);

private:
    QModelIndexList selectedIndexes(int column) const;

    BrowserWidget* mPane;
    TreeModel* mTreeModel;
    AudioTable* table() const;

    QPointer<QObject> mTable;
    RecursiveFileSystemScanner* mScanner;
    SignalCompressor* mRefreshCompressor;
    bool mUpdating = false;
};

// The editor of one audio table: its source folder, the sub-folder switch, its encoding
// settings, the entries of the folder and an audition strip for the selected entry.
class AudioTableSourceEditor : public QWidget
{
    Q_OBJECT
public:
    AudioTableSourceEditor(AudioTable* table, QWidget* parent = nullptr);
    ~AudioTableSourceEditor() override;

    AudioTable* audioTable() const;
    AudioTableSourceController* controller() const { return mController; }
    BrowserWidget* pane() const { return mPane; }
    PathLineEdit* sourceField() const { return mSourceField; }
    QCheckBox* includeSubDirectoriesBox() const { return mIncludeBox; }
    ManagedObjectSelectionModel* selectionModel() const { return mSelectionModel; }
    const QHash<QString, ManagedObjectPtr>& previewAudioFiles() const { return mPreviewAudioFiles; }

public slots:
    void setAudioTableSourceDirectory(const QString& text);
    void updateSelectionModel();
    void clearDummyAudioFiles();
    void setIncludeSubDirectories(bool include);

private:
    ManagedObjectPtr createPreviewAudioFile(const QString& path);

    PathLineEdit* mSourceField = nullptr;
    QCheckBox* mIncludeBox = nullptr;
    BrowserWidget* mPane;
    ManagedObjectPtr mTable;
    AudioTableSourceController* mController = nullptr;
    ManagedObjectSelectionModel* mSelectionModel;
    QHash<QString, ManagedObjectPtr> mPreviewAudioFiles;
};
