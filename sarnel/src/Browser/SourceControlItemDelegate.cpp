/*
 * Draws source control state on browser rows and keeps that state fresh for the rows on screen.
 * Painting drives it: the event filter empties the painted set when a paint begins, statusPixmap()
 * refills it row by row, and a queued call then requests the status of objects that were not in
 * the previous set. That set is kept as the refreshed one, which a timer and window activation
 * query again. Without a source control data set or provider, rows look as the base delegate draws
 * them.
 */
#include "SourceControlItemDelegate.h"

#include "BrowserItemAdapter.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlFileState.h"
#include "SourceControl/SourceControlProvider.h"
#include "TextUtilities.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPixmap>

namespace {

SourceControlDataSet* sourceControlOf(ManagedObjectDataSet* dataSet)
{
    // A data set without source control, or a null one, gives null, and callers take that as the
    // feature being off.
    return dynamic_cast<SourceControlDataSet*>(dataSet);
}

} // namespace

bool isSourceControlEnabled(ManagedObjectDataSet* dataSet)
{
    SourceControlDataSet* sourceControl = sourceControlOf(dataSet);
    SourceControlProvider* provider = sourceControl ? sourceControl->currentSourceControlProvider() : nullptr;
    // This asks for more than the delegate does: the rows need only a current provider, here it
    // must also be initialized.
    return provider && provider->isInitialized();
}

SourceControlItemDelegate::SourceControlItemDelegate(ManagedObjectDataSet* dataSet, QAbstractItemView* view,
                                                     QObject* parent)
    : ManagedObjectItemDelegate(dataSet, parent)
    , mDataSet(dataSet)
    , mView(view)
{
    BrowserItemAdapter::initBrowserIcons();
    connect(&mRefreshTimer, &QTimer::timeout, this, &SourceControlItemDelegate::updateStatusForAllVisibleObjects);
    // Two filters are needed because paint events go to the viewport while window activation is
    // watched on the view itself.
    if (view)
        view->viewport()->installEventFilter(this);
    if (view)
        view->installEventFilter(this);
    mRefreshTimer.setInterval(30000);
    mRefreshTimer.start();
}

SourceControlItemDelegate::~SourceControlItemDelegate() = default;

SourceControlDataSet* SourceControlItemDelegate::sourceControl() const
{
    return sourceControlOf(mDataSet.data());
}

QString SourceControlItemDelegate::statusIconPath(ManagedObject* object) const
{
    SourceControlDataSet* data = sourceControl();
    if (!object || !data || !data->currentSourceControlProvider())
        return QString();
    // The user's own state picks the group of icons, and within a group a lock by others outranks
    // a delete, which outranks a plain checkout. A file the user has edited, locked by one
    // colleague and opened by another, shows the icon for checked out and others locked.
    const bool othersLock = !data->otherUsersLocking(object).isEmpty();
    const bool othersDelete = !data->otherUsersDeleting(object).isEmpty();
    const bool othersOpen = !data->otherUsers(object).isEmpty();
    switch (data->fileState(object)) {
    case FileOutOfDate:
        return QStringLiteral(":/SourceControl/OutOfSyncStatusIcon.png");
    case FileEditedOutOfDate:
        return QStringLiteral(":/SourceControl/CheckedOutAndOutOfSyncStatusIcon.png");
    case FileEdited:
        if (othersLock)
            return QStringLiteral(":/SourceControl/CheckedOutAndOthersLockedStatusIcon.png");
        if (othersDelete)
            return QStringLiteral(":/SourceControl/CheckedOutAndOthersDeleteStatusIcon.png");
        if (othersOpen)
            return QStringLiteral(":/SourceControl/CheckedOutAndOthersCheckedOutStatusIcon.png");
        return QStringLiteral(":/SourceControl/CheckedOutStatusIcon.png");
    case FileNotControlled:
        return QStringLiteral(":/SourceControl/AddedStatusIcon.png");
    case FileLockedByUser:
        return QStringLiteral(":/SourceControl/LockedStatusIcon.png");
    // States not named above show only what other users do, or no icon when nobody else has the
    // file.
    default:
        if (othersLock)
            return QStringLiteral(":/SourceControl/OthersLockedStatusIcon.png");
        if (othersDelete)
            return QStringLiteral(":/SourceControl/OthersDeleteStatusIcon.png");
        if (othersOpen)
            return QStringLiteral(":/SourceControl/OthersCheckedOutStatusIcon.png");
        return QString();
    }
}

QPixmap SourceControlItemDelegate::statusPixmap(ManagedObject* object) const
{
    SourceControlDataSet* data = sourceControl();
    if (!object || !data || !data->currentSourceControlProvider())
        return ManagedObjectItemDelegate::statusPixmap(object);
    // Each row painted is recorded, even one that ends up without an icon, because its status
    // still has to be requested. The connection removes an object from the sets when it is
    // destroyed.
    if (!mPainted.contains(object)) {
        mPainted.insert(object);
        connect(object, &QObject::destroyed, this, &SourceControlItemDelegate::removeObjectFromStatusUpdate,
                Qt::UniqueConnection);
    }
    const QString path = statusIconPath(object);
    return path.isEmpty() ? ManagedObjectItemDelegate::statusPixmap(object) : QPixmap(path);
}

QStringList SourceControlItemDelegate::statusToolTipLines(ManagedObject* object) const
{
    QStringList lines;
    SourceControlDataSet* data = sourceControl();
    if (!object || !data || !data->currentSourceControlProvider())
        return lines;
    switch (data->fileState(object)) {
    case FileOutOfDate:
        lines << tr("Out of Sync");
        break;
    case FileEditedOutOfDate:
        lines << tr("Checked out and Out of Sync");
        break;
    case FileEdited:
        lines << tr("Checked out");
        break;
    case FileNotControlled:
        lines << tr("Marked for Add");
        break;
    case FileLockedByUser:
        lines << tr("Locked");
        break;
    default:
        break;
    }
    const auto others = data->otherUsers(object);
    if (!others.isEmpty()) {
        lines << tr("Checked out by other %1:").arg(pluralize(tr("user"), others.size()));
        const auto locking = data->otherUsersLocking(object);
        // A user counts as lock owner when the same name occurs among the locking users, so
        // several names can carry the mark.
        for (const auto& other : others) {
            bool owner = false;
            for (const auto& lock : locking)
                owner = owner || lock.otherUser == other.otherUser;
            // Both values go into one arg() call, so a percent sign in a user name is not taken
            // for a placeholder.
            lines << QStringLiteral("%1%2").arg(other.otherUser, owner ? tr(" (Lock Owner)") : QString());
        }
    }
    return lines;
}

bool SourceControlItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    const bool fromView = mView && (object == mView || object == mView->viewport());
    // Events of other objects, such as a rename editor, must reach the base filter, which handles
    // them.
    if (!fromView)
        return ManagedObjectItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::Paint && object == mView->viewport()) {
        // The filter sees the paint event before the view does, so the set is emptied just before
        // the rows refill it. Disconnecting comes before the clearing because the set tells which
        // objects are connected.
        for (ManagedObject* painted : qAsConst(mPainted))
            disconnect(painted, &QObject::destroyed, this, &SourceControlItemDelegate::removeObjectFromStatusUpdate);
        mPainted.clear();
        // A zero timer fires only after control is back in the event loop, when the rows have been
        // painted and the set is filled.
        QTimer::singleShot(0, this, &SourceControlItemDelegate::updateStatusOfManagedObjects);
    } else if (event->type() == QEvent::WindowActivate && object == mView) {
        updateStatusForAllVisibleObjects();
    }
    // The view must still handle its own events, the paint above all.
    return false;
}

void SourceControlItemDelegate::updateStatusOfManagedObjects()
{
    SourceControlDataSet* data = sourceControl();
    QList<ManagedObject*> fresh;
    // Only newcomers are requested: with A, B and C refreshed and B, C and D painted, D alone is
    // asked for. Asking for all of them would repeat the request at each repaint.
    for (ManagedObject* object : qAsConst(mPainted)) {
        if (!mRefreshed.contains(object))
            fresh << object;
    }
    if (data && !fresh.isEmpty())
        data->refreshStatus(fresh);
    // Objects no longer painted drop out here, so A from such a case is requested again when it
    // scrolls back into view.
    mRefreshed = mPainted;
}

void SourceControlItemDelegate::updateStatusForAllVisibleObjects()
{
    SourceControlDataSet* data = sourceControl();
    // Nothing is requested while the window is inactive; its next activation calls this function
    // and catches up.
    if (!data || !mView || !mView->window()->isActiveWindow() || mRefreshed.isEmpty())
        return;
    data->refreshStatus(mRefreshed.values());
}

void SourceControlItemDelegate::removeObjectFromStatusUpdate()
{
    // destroyed() is emitted from the QObject destructor, when the derived part is already gone.
    // The pointer therefore serves only as a key for the sets and must not be dereferenced, and a
    // qobject_cast would no longer succeed.
    auto* object = static_cast<ManagedObject*>(sender());
    mPainted.remove(object);
    mRefreshed.remove(object);
}
