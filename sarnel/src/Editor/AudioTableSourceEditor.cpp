#include "Editor/AudioTableSourceEditor.h"

#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AudioTableMimeData.h"
#include "AudioBin/ModelHelpers.h"
#include "AudioFileAuditionWidget.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Command.h"
#include "Controls/PathLineEdit.h"
#include "EncodingSettingWidget.h"
#include "FileSystem.h"
#include "Framework/RecursiveFileSystemScanner.h"
#include "Framework/SignalCompressor.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AudioTable.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>

#include <algorithm>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

AudioTableEntryItem::AudioTableEntryItem(const QString& key, const QString& filePath)
    : TreeItem(itemTypeId())
    , mKey(key)
    , mFilePath(filePath)
{
}

int AudioTableEntryItem::itemTypeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

QVariant AudioTableEntryItem::data(int column, int role) const
{
    // 259 is the browsers' search-text role: the search box filters on the shown texts.
    if (role != Qt::DisplayRole && role != 259)
        return QVariant();
    if (column == 0)
        return mKey;
    if (column == 1)
        return mFilePath;
    return QVariant();
}

bool AudioTableEntryItem::setData(const QVariant&, int, int)
{
    return false;
}

Qt::ItemFlags AudioTableEntryItem::flags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

AudioTableSourceController::AudioTableSourceController(BrowserWidget* pane, AudioTable* table, QObject* parent)
    : QObject(parent)
    , mPane(pane)
    , mTreeModel(new TreeModel({ tr("Key"), tr("Audio File") }, this))
    , mTable(table)
    , mScanner(new RecursiveFileSystemScanner(this))
    , mRefreshCompressor(new SignalCompressor(this))
{
    mTreeModel->setController(this);
    FilteringTreeView* view = mPane->treeView();
    view->setModel(mTreeModel);
    view->setHeaderHidden(false);
    view->setStyleSheet(appStyleString(QStringLiteral("AudioTableSourceEditor.TreeView.StyleSheet")));
    view->header()->setStretchLastSection(true);
    view->setDragEnabled(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    if (table) {
        connect(table, &AudioTable::includeSubDirectoriesChanged, this, &AudioTableSourceController::rebuildTreeModel);
        connect(table, &AudioTable::sourceDirectoryChanged, this, &AudioTableSourceController::rebuildTreeModel);
    }
    connect(view, &FilteringTreeView::contextMenuRequested, this, &AudioTableSourceController::showContextMenu);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AudioTableSourceController::updateShortcuts);

    mRefreshCompressor->setInterval(RefreshDelayMilliseconds);
    connect(mRefreshCompressor, &SignalCompressor::triggered, this, &AudioTableSourceController::updateTreeModel);
    connect(mScanner, &RecursiveFileSystemScanner::fileRemoved, mRefreshCompressor, &SignalCompressor::trigger);
    connect(mScanner, &RecursiveFileSystemScanner::fileModified, mRefreshCompressor, &SignalCompressor::trigger);
    connect(mScanner, &RecursiveFileSystemScanner::newFileFound, mRefreshCompressor, &SignalCompressor::trigger);

    rebuildTreeModel();
}

AudioTable* AudioTableSourceController::table() const
{
    return qobject_cast<AudioTable*>(mTable.data());
}

AudioTableSourceController::~AudioTableSourceController()
{
    mTreeModel->setController(nullptr);
}

void AudioTableSourceController::rebuildTreeModel()
{
    mTreeModel->rebuild();
    emit entriesCleared();
    updateTreeModel();

    QSet<QString> known;
    for (int row = 0; row < mTreeModel->rowCount(); ++row)
        known.insert(mTreeModel->index(row, 1).data().toString());
    QString folder;
    if (table() && !table()->sourceDirectory().isEmpty())
        folder = table()->sourceFolder().absolutePath();
    const QStringList filters =
        appStyleString(QStringLiteral("FileType.AudioExtensions")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    mScanner->start(folder, known, table() && table()->includeSubDirectories(), filters);
}

void AudioTableSourceController::updateTreeModel()
{
    if (mUpdating) {
        // Not lost: the refresh runs again once the compressor fires.
        mRefreshCompressor->trigger();
        return;
    }
    const bool wasUpdating = mUpdating;
    mUpdating = true;

    QProgressDialog progress(tr("Refreshing Audio Table entries..."), tr("Cancel"), 0, 100, mPane,
                             Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedWidth(300);
    progress.setCancelButton(nullptr);

    const QMap<QString, QString> entries = table() ? table()->entries() : QMap<QString, QString>();
    progress.setRange(0, entries.size() + mTreeModel->rowCount());
    progress.setValue(0);
    int step = 0;

    for (int row = 0; row < mTreeModel->rowCount();) {
        const QString file = mTreeModel->index(row, 1).data().toString();
        const QString key = mTreeModel->index(row, 0).data().toString();
        if (entries.value(key) != file)
            mTreeModel->removeRows(row, 1);
        else
            ++row;
        progress.setValue(step++);
    }

    int row = 0;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        const QString shown = row < mTreeModel->rowCount() ? mTreeModel->index(row, 0).data().toString() : QString();
        if (shown != entry.key())
            mTreeModel->insertItems(row, { new AudioTableEntryItem(entry.key(), entry.value()) });
        progress.setValue(step++);
        ++row;
    }

    mUpdating = wasUpdating;
    emit treeModelUpdated();
}

QModelIndexList AudioTableSourceController::selectedIndexes(int column) const
{
    QModelIndexList result;
    const QItemSelectionModel* selection = mPane->treeView()->selectionModel();
    if (!selection)
        return result;
    for (const QModelIndex& row : selection->selectedRows(0))
        result.append(row.sibling(row.row(), column));
    std::sort(result.begin(), result.end());
    return result;
}

QStringList AudioTableSourceController::selectedFilePaths() const
{
    return filePathsOfIndexes(selectedIndexes(1));
}

QStringList AudioTableSourceController::filePathsOfIndexes(const QModelIndexList& indexes) const
{
    QStringList paths;
    if (!table())
        return paths;
    const QDir folder = table()->sourceFolder();
    for (const QModelIndex& index : indexes) {
        if (index.column() == 1)
            paths.append(folder.absoluteFilePath(index.data().toString()));
    }
    return paths;
}

QStringList AudioTableSourceController::keysOfIndexes(const QModelIndexList& indexes) const
{
    QStringList keys;
    for (const QModelIndex& index : indexes) {
        if (index.column() == 0)
            keys.append(index.data().toString());
    }
    return keys;
}

QStringList AudioTableSourceController::mimeTypes() const
{
    return {};
}

QMimeData* AudioTableSourceController::mimeData(const QModelIndexList& indexes) const
{
    QModelIndexList keys;
    for (const QModelIndex& index : indexes) {
        if (index.column() == 0)
            keys.append(index);
    }
    // The view hands the dragged rows in selection order; the drop takes them in row order.
    std::sort(keys.begin(), keys.end());
    return new AudioTableMimeData(keysOfIndexes(keys));
}

bool AudioTableSourceController::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

Qt::ItemFlags AudioTableSourceController::rootFlags() const
{
    return Qt::ItemIsEnabled;
}

void AudioTableSourceController::showContextMenu(QContextMenuEvent* event)
{
    QMenu menu(mPane);
    menu.setStyleSheet(appStyleString(QStringLiteral("App.StyleSheet")));
    addCommandAction(&menu, new OpenInExternalEditorCommand(filePathsOfIndexes(selectedIndexes(1)), &menu));
    menu.exec(event->globalPos());
    event->accept();
}

void AudioTableSourceController::updateShortcuts()
{
    WorkspaceWindowEventMap::addMapping(mPane,
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenInExternalEditor), WorkspaceWindowArea::EditorArea,
        new OpenInExternalEditorCommand(selectedFilePaths()));
}

AudioTableSourceEditor::AudioTableSourceEditor(AudioTable* table, QWidget* parent)
    : QWidget(parent)
    , mPane(new BrowserWidget(this))
    , mTable(table)
    , mSelectionModel(new ManagedObjectSelectionModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mPane);

    // Preview audio files are never part of the project, and still must be current.
    mSelectionModel->setFlags(mSelectionModel->flags() & ~ManagedObjectSelectionModel::OnlyObjectsInGraph);
    mController = new AudioTableSourceController(mPane, table, this);
    if (table && table->dataSet())
        mPane->treeView()->setFilterDelegate(new ManagedObjectFilterDelegate(table->dataSet(), this));

    auto* header = new QFrame(mPane);
    header->setStyleSheet(QStringLiteral(".QFrame { padding: 10px; background: #414141; border-radius: 4px; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    mSourceField = new PathLineEdit(tr("Source directory:"), tr("Select the source directory for the audio table"),
                                    PathLineEdit::Folder, QBoxLayout::LeftToRight, header);
    const ManagedObjectDataSet* set = table ? table->dataSet() : nullptr;
    if (set && set->fileSystem())
        mSourceField->setBaseDirectory(set->fileSystem()->sourceDirectory());
    mSourceField->setRelative(true);
    if (table)
        mSourceField->setText(table->sourceDirectory());
    mSourceField->updateStyle();
    row->addWidget(mSourceField, 1);
    mIncludeBox = new QCheckBox(tr("Include sub directories"), header);
    mIncludeBox->setChecked(table && table->includeSubDirectories());
    row->addWidget(mIncludeBox, 0, Qt::AlignRight);
    mPane->addHeaderWidget(header);
    if (table) {
        connect(table, &AudioTable::sourceDirectoryChanged, mSourceField, &PathLineEdit::setText);
        connect(table, &AudioTable::includeSubDirectoriesChanged, mIncludeBox, &QCheckBox::setChecked);
    }
    connect(mSourceField, &PathLineEdit::editingFinished, this, &AudioTableSourceEditor::setAudioTableSourceDirectory);
    connect(mIncludeBox, &QCheckBox::clicked, this, &AudioTableSourceEditor::setIncludeSubDirectories);

    auto* encoding = new EncodingSettingWidget(table, mPane);
    mPane->addHeaderWidget(encoding);

    auto* audition = new AudioFileAuditionWidget(mSelectionModel, mPane);
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), audition, nullptr, nullptr, Qt::WindowShortcut);
    connect(space, &QShortcut::activated, audition, &AudioFileAuditionWidget::togglePlayback);
    audition->setPlaceholderText(tr("Select an entry to view its properties"));
    mPane->addHeaderWidget(audition);

    connect(mPane->treeView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AudioTableSourceEditor::updateSelectionModel);
    connect(mController, &AudioTableSourceController::entriesCleared, this,
            &AudioTableSourceEditor::clearDummyAudioFiles);
}

AudioTableSourceEditor::~AudioTableSourceEditor()
{
    mSelectionModel->clearCurrentAndSelection();
}

AudioTable* AudioTableSourceEditor::audioTable() const
{
    return qobject_cast<AudioTable*>(mTable.data());
}

void AudioTableSourceEditor::setAudioTableSourceDirectory(const QString& text)
{
    AudioTable* table = audioTable();
    // The field reports every text it is given, also the table's own after a change or an undo,
    // shown relative to the project: the same folder is no change.
    if (!table)
        return;
    const QString current = table->sourceDirectory();
    const QDir base = mSourceField->baseDirectory();
    if (current == text
        || (!current.isEmpty() && !text.isEmpty()
            && QDir::cleanPath(base.absoluteFilePath(current)) == QDir::cleanPath(base.absoluteFilePath(text))))
        return;
    UndoMacroScope scope(tr("Set Source Directory"));
    table->setSourceDirectory(text);
}

void AudioTableSourceEditor::setIncludeSubDirectories(bool include)
{
    AudioTable* table = audioTable();
    if (!table || table->includeSubDirectories() == include)
        return;
    UndoMacroScope scope(tr("Set Include Sub Directories"));
    table->setIncludeSubDirectories(include);
}

void AudioTableSourceEditor::updateSelectionModel()
{
    const QStringList paths = mController->selectedFilePaths();
    if (paths.size() != 1) {
        mSelectionModel->setCurrent(nullptr);
        mSelectionModel->setSelection({});
        return;
    }
    const QString& path = paths.first();
    auto found = mPreviewAudioFiles.constFind(path);
    ManagedObjectPtr file = found != mPreviewAudioFiles.constEnd() ? *found : createPreviewAudioFile(path);
    mSelectionModel->setCurrent(file.data());
}

ManagedObjectPtr AudioTableSourceEditor::createPreviewAudioFile(const QString& path)
{
    AudioTable* table = audioTable();
    if (!table)
        return {};
    ManagedObjectPtr file = createAudioFileAsset(ManagedObjectFactory(table->model()), path, true, QUuid::createUuid());
    if (file)
        mPreviewAudioFiles.insert(path, file);
    return file;
}

void AudioTableSourceEditor::clearDummyAudioFiles()
{
    mSelectionModel->setCurrent(nullptr);
    mSelectionModel->setSelection({});
    mPreviewAudioFiles.clear();
}
