#include "SourceControl/DepotWorkspaceOpenDialog.h"

#include "Analytics.h"
#include "AppStyleProperties.h"
#include "Browser/TreeModel.h"
#include "FileDialogs.h"
#include "ExtendedMessageBox.h"
#include "Framework/PaintedIcon.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "SourceControl/SourceControlSettings.h"
#include "SourceControl/WorkspaceBasedProviders.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"
#include "WorkspaceDataSet.h"

#include <QDir>

#include <algorithm>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTransform>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
const QString ProjectSuffix = QStringLiteral(".kavro");
} // namespace

SpinningPixmap::SpinningPixmap(const QString& resource, float period, float interval, QObject* parent)
    : QObject(parent)
    , mPixmap(resource)
    , mPeriod(period)
    , mInterval(interval)
    , mStep(interval / period * 360.0f)
{
    mTimer.setInterval(int(interval));
    connect(&mTimer, &QTimer::timeout, this, &SpinningPixmap::updateCurrentRotation);
}

void SpinningPixmap::updateCurrentRotation()
{
    mAngle += mStep;
    emit frameChanged();
}

QPixmap SpinningPixmap::currentPixmap() const
{
    if (mPixmap.isNull())
        return mPixmap;
    const QPixmap rotated = mPixmap.transformed(QTransform().rotate(qreal(mAngle)), Qt::FastTransformation);
    return rotated.copy((rotated.width() - mPixmap.width()) / 2, (rotated.height() - mPixmap.height()) / 2,
        mPixmap.width(), mPixmap.height());
}

DepotTreeItem::DepotTreeItem(
    const QString& text, int haveRevision, int headRevision, const QString& fullPath, const QString& localPath)
    : TreeItem(itemTypeId())
    , text(text)
    , haveRevision(haveRevision)
    , headRevision(headRevision)
    , fullPath(fullPath)
    , localPath(localPath)
    , foldedText(text.toCaseFolded())
{
}

int DepotTreeItem::itemTypeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

bool DepotTreeItem::isProjectFile() const
{
    return fullPath.endsWith(ProjectSuffix);
}

QVariant DepotTreeItem::data(int column, int role) const
{
    Q_UNUSED(column);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    if (role == Qt::DecorationRole)
        return styleIcon(isProjectFile() ? QStringLiteral("Browser.Icon.Workspace") : QStringLiteral("Browser.Icon.Folder"));
    return {};
}

DepotWorkspaceOpenDialog::DepotWorkspaceOpenDialog(SourceControlDataSet* dataSet, const QString& title,
    SourceControlProvider* provider, QWidget* parent, int mode, const QString& pattern)
    : QDialog(parent)
    , mView(new QTreeView(this))
    , mModel(new TreeModel)
    , mOpenButton(new QPushButton(tr("Open"), this))
    , mCancelButton(new QPushButton(tr("Cancel"), this))
    , mProgress(new QProgressDialog(QString(), tr("Cancel"), 0, 0, this))
    , mTabs(new QTabWidget(this))
    , mDataSet(dataSet)
    , mMode(mode)
    , mPattern(pattern)
{
    Analytics::sendEvent(QStringLiteral("sourceControl"), QStringLiteral("browseForProjectDialog"), QStringLiteral("open"));
    setWindowTitle(title);
    connect(mProgress, &QProgressDialog::canceled, this, &DepotWorkspaceOpenDialog::cancelSearch);
    mProgress->setAutoClose(true);
    mProgress->setFixedSize(mProgress->size());
    mProgress->reset();
    mProgress->hide();

    mOpenButton->setEnabled(false);
    mOpenButton->setAutoDefault(false);
    mCancelButton->setAutoDefault(false);
    connect(mOpenButton, &QPushButton::clicked, this, &DepotWorkspaceOpenDialog::open);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    mView->setStyleSheet(appStyleString(QStringLiteral("WorkspaceDataSetSubmitDialog.TreeView.StyleSheet")));
    mView->header()->hide();
    mView->setIconSize(QPixmap(QStringLiteral(":/WorkspaceBrowser/FolderIconClosed.png")).size());
    if (mMode == LocationMode)
        connect(mView, &QTreeView::expanded, this, &DepotWorkspaceOpenDialog::findSubDirectoriesForNode);
    mModel->setParent(this);
    mView->setModel(mModel);
    connect(mView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &DepotWorkspaceOpenDialog::updateStateOfOpenButton);
    if (mMode == OpenMode)
        mView->viewport()->installEventFilter(this);

    mSpinner = new SpinningPixmap(QStringLiteral(":/Common/spin-solid.png"), 1000, 25, this);
    setSourceControlProvider(provider);

    auto* layout = new QVBoxLayout(this);
    if (!provider) {
        mSettings = new SourceControlSettings(
            dynamic_cast<WorkspaceDataSet*>(dataSet), QString(), SourceControlSettings::DepotDialogMode, nullptr);
        mSettings->layout()->setContentsMargins(0, 0, 0, 0);
        connect(mSettings, &SourceControlSettings::providerChanged, this,
            &DepotWorkspaceOpenDialog::updateSourceControlProvider);
        connectSettingsRefresh(true);
        setSourceControlProvider(mSettings->provider());
        layout->addWidget(mSettings);
    }
    mTabs->setStyleSheet(appStyleString(QStringLiteral("Browser.StyleSheet")));
    mTabs->addTab(mView, tr("Projects"));
    layout->addWidget(mTabs, 2147483647);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mOpenButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons);
}

DepotWorkspaceOpenDialog::~DepotWorkspaceOpenDialog()
{
    if (mProvider)
        disconnect(mProvider, nullptr, this, nullptr);
    mView->setModel(nullptr);
    delete mSettings;
}

QString DepotWorkspaceOpenDialog::choosePath(SourceControlDataSet* dataSet, const QString& title,
    SourceControlProvider* provider, QWidget* parent, int mode, const QString& pattern)
{
    DepotWorkspaceOpenDialog dialog(dataSet, title, provider, parent, mode, pattern);
    dialog.resize(460, 720);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedPath() : QString();
}

void registerDepotWorkspaceOpenDialog()
{
    setDepotLocationChooser(&DepotWorkspaceOpenDialog::choosePath);
}

void DepotWorkspaceOpenDialog::connectSettingsRefresh(bool connected)
{
    if (!mSettings)
        return;
    if (connected)
        connect(mSettings, &SourceControlSettings::providerSettingsChanged, this,
            &DepotWorkspaceOpenDialog::refreshDepotView, Qt::UniqueConnection);
    else
        disconnect(mSettings, &SourceControlSettings::providerSettingsChanged, this,
            &DepotWorkspaceOpenDialog::refreshDepotView);
}

void DepotWorkspaceOpenDialog::setSourceControlProvider(SourceControlProvider* provider)
{
    if (mProvider)
        disconnect(mProvider, nullptr, this, nullptr);
    mProvider = provider;
    if (mProvider) {
        if (mMode == LocationMode) {
            connect(mProvider, &SourceControlProvider::depotsUpdated, this, &DepotWorkspaceOpenDialog::addDepotsToDepotView);
            connect(mProvider, &SourceControlProvider::subDirectoriesUpdated, this,
                &DepotWorkspaceOpenDialog::addDirectoriesToDepotView);
        } else {
            connect(mProvider, &SourceControlProvider::fileFound, this, &DepotWorkspaceOpenDialog::addFileInDepotView);
            connect(mProvider, &SourceControlProvider::asyncFileOpCompleted, this,
                &DepotWorkspaceOpenDialog::onSyncOrFindCompleted);
            connect(mProvider, &SourceControlProvider::fileStatusChanged, this,
                &DepotWorkspaceOpenDialog::updateRowDataWithClientPath);
        }
    }
    QTimer::singleShot(0, this, &DepotWorkspaceOpenDialog::refreshDepotView);
    mOpenButton->setEnabled(false);
}

void DepotWorkspaceOpenDialog::updateSourceControlProvider()
{
    setSourceControlProvider(mSettings ? mSettings->provider() : nullptr);
}

void DepotWorkspaceOpenDialog::refreshDepotView()
{
    mRowsByPath.clear();
    mRowsByParentAndText.clear();
    mView->clearSelection();
    mModel->rebuild();
    QString message;
    if (mSettings && !mSettings->validate(message))
        return;
    if ((mSearchId || mDepotsId) && mProvider)
        mProvider->cancelOperation(mSearchId);
    if (mSearchId || mDepotsId) {
        mSearchId = 0;
        mDepotsId = 0;
        mWorkspaceId = 0;
        mSyncId = 0;
    }
    if (!mProvider)
        return;
    connect(mSpinner, &SpinningPixmap::frameChanged, this, &DepotWorkspaceOpenDialog::updateProgressIndicator,
        Qt::UniqueConnection);
    mSpinner->setAngle(0);
    mSpinner->timer().start();
    if (mMode == LocationMode)
        mDepotsId = mProvider->depots();
    else
        mSearchId = mProvider->findFiles(mPattern);
}

void DepotWorkspaceOpenDialog::stopSpinner()
{
    mTabs->setTabIcon(0, QIcon());
    disconnect(mSpinner, nullptr, this, nullptr);
    mSpinner->timer().stop();
}

void DepotWorkspaceOpenDialog::updateProgressIndicator()
{
    mTabs->setTabIcon(0, QIcon(mSpinner->currentPixmap()));
}

QStringList DepotWorkspaceOpenDialog::splitRepositoryPath(const QString& path) const
{
    const QString prefix = mProvider ? mProvider->repositoryPathPrefix() : QString();
    const QString separator = mProvider ? mProvider->separator() : QStringLiteral("/");
    QString rest = path;
    if (!prefix.isEmpty() && rest.startsWith(prefix))
        rest = rest.mid(prefix.size());
    QStringList parts = rest.split(separator);
    parts.first().prepend(prefix);
    return parts;
}

QModelIndex DepotWorkspaceOpenDialog::addPathRow(
    const QStringList& parts, const QString& localPath, int have, int head)
{
    if (parts.isEmpty())
        return {};
    const QString separator = mProvider ? mProvider->separator() : QStringLiteral("/");
    const QString fullPath = parts.join(separator);
    QString text = parts.last();
    if (head != 0 && !localPath.isEmpty())
        text = QStringLiteral("%1   #%2/%3").arg(parts.last()).arg(have).arg(head);
    const QModelIndex parent = parts.size() > 1 ? addPathRow(parts.mid(0, parts.size() - 1), QString(), 0, 0)
                                                : QModelIndex();
    TreeModelNode* parentNode = mModel->nodeForIndex(parent);
    if (!parentNode)
        return {};
    // A second report of the same row adds nothing.
    const auto key = qMakePair(static_cast<const void*>(parentNode), text);
    if (DepotTreeItem* existing = mRowsByParentAndText.value(key))
        return mModel->indexForNode(existing->node());
    // Siblings stay in case-insensitive order, folders and files mixed: the new row goes before
    // the first sibling that sorts after it.
    const QString folded = text.toCaseFolded();
    const auto& children = parentNode->children;
    const auto after = std::upper_bound(children.begin(), children.end(), folded,
        [](const QString& value, const TreeModelNode* child) {
            return child->item && static_cast<const DepotTreeItem*>(child->item)->foldedText > value;
        });
    const int row = int(after - children.begin());
    auto* item = new DepotTreeItem(text, have, head, fullPath, localPath);
    mRowsByPath.insert(fullPath, item);
    mRowsByParentAndText.insert(key, item);
    mModel->insertItems(row, { item }, parent);
    if (parent.isValid())
        emit mModel->dataChanged(parent, parent);
    return mModel->indexForNode(item->node());
}

void DepotWorkspaceOpenDialog::addFileInDepotView(unsigned int id, const SourceControlFileStat& stat)
{
    if (id != mSearchId || !mProvider)
        return;
    bool listed = false;
    if (auto* named = qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(mProvider))
        listed = !stat.clientFile.isEmpty() || named->isWorkspaceGenerated()
            || named->stringPropertyValue("workspaceName").isEmpty();
    else
        listed = stat.headAction != SourceControlFileStat::Delete;
    if (listed)
        addPathRow(splitRepositoryPath(stat.depotFile), stat.clientFile, stat.haveRevision, stat.headRevision);
}

void DepotWorkspaceOpenDialog::runProgress(const QString& label)
{
    mProgress->setLabelText(label);
    mProgress->setRange(0, 0);
    mProgress->exec();
}

void DepotWorkspaceOpenDialog::onSyncOrFindCompleted(unsigned int id, const QString& error)
{
    if (id == 0)
        return;
    if (id == mSearchId) {
        stopSpinner();
        mView->expandAll();
        mSearchId = 0;
    } else if (id == mWorkspaceId) {
        mWorkspaceId = 0;
        if (error.isEmpty()) {
            mProgress->setLabelText(tr("Syncing project..."));
            mSyncId = mProvider->sync({ mProjectFolder }, QString());
        } else {
            mProgress->reset();
            mProgress->hide();
            ExtendedMessageBox box;
            box.setWindowTitle(tr("Error Generating Workspace"));
            box.setText(error);
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            connectSettingsRefresh(true);
        }
    } else if (id == mSyncId) {
        mSyncId = 0;
        mProgress->reset();
        mProgress->hide();
        if (!error.isEmpty() && !error.startsWith(QLatin1String("Debug trace:"))) {
            ExtendedMessageBox box;
            box.setWindowTitle(tr("Error Syncing Project"));
            box.setText(error);
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            connectSettingsRefresh(true);
        } else {
            if (mSettings)
                mSettings->apply();
            accept();
        }
    }
}

void DepotWorkspaceOpenDialog::updateRowDataWithClientPath(const QStringList& paths)
{
    if (!mProvider)
        return;
    for (const QString& path : paths) {
        const SourceControlFileStat stat = mProvider->cachedFileStat(path);
        if (DepotTreeItem* item = mRowsByPath.value(stat.depotFile))
            item->localPath = stat.clientFile;
    }
}

void DepotWorkspaceOpenDialog::addDepotsToDepotView(unsigned int id, const QStringList& depots)
{
    if (id != mDepotsId || !mProvider)
        return;
    stopSpinner();
    for (const QString& depot : depots) {
        addPathRow(splitRepositoryPath(depot), QString(), 0, 0);
        if (const unsigned int request = mProvider->subDirectories(depot))
            mPendingDirectoryRequests.insert(request);
    }
}

void DepotWorkspaceOpenDialog::addDirectoriesToDepotView(unsigned int id, const QStringList& directories)
{
    if (!mPendingDirectoryRequests.remove(id))
        return;
    for (const QString& directory : directories)
        addPathRow(splitRepositoryPath(directory), QString(), 0, 0);
}

void DepotWorkspaceOpenDialog::findSubDirectoriesForNode(const QModelIndex& index)
{
    if (!mProvider)
        return;
    for (const QModelIndex& child : mModel->childIndexes(index)) {
        auto* item = static_cast<DepotTreeItem*>(mModel->objectForIndex(child));
        if (!item)
            continue;
        if (const unsigned int request = mProvider->subDirectories(item->fullPath))
            mPendingDirectoryRequests.insert(request);
    }
}

DepotTreeItem* DepotWorkspaceOpenDialog::currentItem() const
{
    const QModelIndex current = mView->currentIndex();
    TreeItem* item = current.isValid() ? mModel->objectForIndex(current) : nullptr;
    return item && item->typeId() == DepotTreeItem::itemTypeId() ? static_cast<DepotTreeItem*>(item) : nullptr;
}

void DepotWorkspaceOpenDialog::updateStateOfOpenButton(const QModelIndex& current)
{
    bool enabled = current.isValid();
    if (enabled && mMode == OpenMode) {
        TreeItem* item = mModel->objectForIndex(current);
        enabled = item && item->typeId() == DepotTreeItem::itemTypeId()
            && static_cast<DepotTreeItem*>(item)->isProjectFile();
    }
    mOpenButton->setEnabled(enabled);
}

bool DepotWorkspaceOpenDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (DepotTreeItem* item = currentItem(); item && item->text.endsWith(ProjectSuffix))
            QTimer::singleShot(0, this, &DepotWorkspaceOpenDialog::open);
    }
    return QDialog::eventFilter(watched, event);
}

QString DepotWorkspaceOpenDialog::selectedPath() const
{
    DepotTreeItem* item = currentItem();
    if (!item)
        return {};
    if (mMode == LocationMode)
        return item->fullPath;
    // A generated workspace whose project file got no status: the file where the sync put it.
    if (item->localPath.isEmpty() && !mProjectFolder.isEmpty()) {
        const QString synced = mProjectFolder + item->text;
        return QFileInfo::exists(synced) ? synced : QString();
    }
    return item->localPath;
}

QString DepotWorkspaceOpenDialog::generatedWorkspaceName(const QString& projectName, const QString& host)
{
    return QStringLiteral("%1-%2-zevosarnel").arg(projectName, host).simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
}

void DepotWorkspaceOpenDialog::open()
{
    DepotTreeItem* item = currentItem();
    if (mMode == OpenMode && !item)
        return;
    if (mMode == LocationMode || item->haveRevision > 0) {
        if (mSettings)
            mSettings->apply();
        accept();
        return;
    }
    Analytics::sendEvent(QStringLiteral("sourceControl"), QStringLiteral("browseForProjectDialog"),
        QStringLiteral("openProject"));
    if (!item->localPath.isEmpty()) {
        const QString folder = item->localPath.left(item->localPath.lastIndexOf(QLatin1Char('/')) + 1);
        mSyncId = mProvider->sync({ folder }, QString());
        runProgress(tr("Syncing project..."));
        return;
    }
    const QString chosen = selectExistingDirectory(this, tr("Save Project To"), QString());
    if (chosen.isEmpty())
        return;
    const QString prefix = mProvider->repositoryPathPrefix();
    const QString separator = mProvider->separator();
    const QString name = item->text.left(item->text.lastIndexOf(QLatin1Char('.')));
    QString repositoryFolder = item->fullPath.mid(prefix.size());
    const auto cutAtLastSeparator = [&separator](QString& path) {
        const int last = path.lastIndexOf(separator);
        if (last > 0)
            path.truncate(last);
        return last > 0;
    };
    cutAtLastSeparator(repositoryFolder);
    QString projectFolderName;
    if (const int last = repositoryFolder.lastIndexOf(separator); last > 0)
        projectFolderName = repositoryFolder.mid(last + separator.size());
    mProjectFolder = QDir(chosen).absoluteFilePath(projectFolderName) + QLatin1Char('/');
    connectSettingsRefresh(false);
    if (auto* named = qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(mProvider)) {
        QString location = repositoryFolder;
        if (!cutAtLastSeparator(location))
            location.clear();
        mWorkspaceId = named->createNamedWorkspace(generatedWorkspaceName(name, named->hostName()), chosen,
            prefix + location);
    } else if (auto* script = qobject_cast<ScriptBasedProvider*>(mProvider)) {
        QString fileFolder = item->fullPath;
        cutAtLastSeparator(fileFolder);
        script->setProjectRoot(mProjectFolder);
        mSyncId = script->sync({ fileFolder }, QString());
    } else {
        // A provider of neither kind cannot place the project on disk.
        return;
    }
    runProgress(mWorkspaceId != 0 ? tr("Generating workspace...") : tr("Syncing project..."));
}

void DepotWorkspaceOpenDialog::cancelSearch()
{
    if (mProvider)
        mProvider->cancelOperation(mSearchId);
    mSearchId = 0;
    mDepotsId = 0;
    mWorkspaceId = 0;
    mSyncId = 0;
}
