// The source-control states of browser rows: pictures and tooltip lines by state, and the
// status refreshes that painting rows asks for.
#include "Browser/SourceControlItemDelegate.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "AssetTestSupport.h"
#include "AudioBin/ModelHelpers.h"
#include "SourceControl/SourceControlFileState.h"

#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

using OtherUser = SourceControlFileStat::OtherUserStat;

// A project whose source-control answers the test scripts.
class ScriptedProject : public WorkspaceDataSet
{
public:
    // Objects without an entry count as FileUpToDate, so a test need only script the states it
    // cares about.
    QHash<ManagedObject*, int> states;
    // The three lists are answered independently. Someone who deletes or locks a file must also be
    // put in open if the tooltip is to name them, as the cases below do.
    QHash<ManagedObject*, QList<OtherUser>> open, deleting, locking;
    SourceControlProvider* provider = nullptr;
    // One inner list per refreshStatus() call, so the outer size counts the calls and each entry
    // shows which objects were asked about together.
    QList<QList<ManagedObject*>> refreshes;

    int fileState(ManagedObject* object) const override { return states.value(object, FileUpToDate); }
    SourceControlProvider* currentSourceControlProvider() const override { return provider; }
    void refreshStatus(const QList<ManagedObject*>& objects) override { refreshes << objects; }
    QList<OtherUser> otherUsers(ManagedObject* object) const override { return open.value(object); }
    QList<OtherUser> otherUsersDeleting(ManagedObject* object) const override { return deleting.value(object); }
    QList<OtherUser> otherUsersLocking(ManagedObject* object) const override { return locking.value(object); }
};

// Fills in just the name; the other fields keep their defaults.
OtherUser user(const char* name)
{
    OtherUser other;
    other.otherUser = QString::fromLatin1(name);
    return other;
}

class SourceControlItemDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        project = std::make_unique<ScriptedProject>();
        ASSERT_NE(project->workspace(), nullptr);
        provider = new FakeSourceControlProvider;
        // Holds the provider for the length of the test, while the raw pointer beside it gives
        // access to the fake's own members.
        heldProvider = ManagedObjectPtr(provider);
        provider->initialize(project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
                             Entity::Generic);
        provider->initializedFlag = true;
        // Without this the project reports no provider, and the delegate shows no state for any
        // row.
        project->provider = provider;
        view = std::make_unique<QTreeView>();
        view->setModel(&rows);
        delegate = new SourceControlItemDelegate(project.get(), view.get(), view.get());
        view->setItemDelegate(delegate);
    }

    void TearDown() override
    {
        // The order matters. The view goes first, because the row items still hold plain pointers
        // to the objects released next. The project forgets its provider before that is released,
        // and goes last because the objects were created from its model.
        view.reset();
        objects.clear();
        project->provider = nullptr;
        heldProvider.reset();
        project.reset();
    }

    // Creates an AudioFile object and a row that points to it through ObjectRole. The item stores
    // a plain pointer, so the objects list has to keep the object alive; the returned pointer is
    // good until TearDown().
    ManagedObject* addRow()
    {
        Entity* type = project->model()->entity(QStringLiteral("AudioFile"));
        ManagedObjectPtr object(ManagedObjectFactory(project->model()).create(*type, QUuid::createUuid()));
        objects.append(object);
        auto* item = new QStandardItem(QStringLiteral("row %1").arg(objects.size()));
        item->setData(QVariant::fromValue<QObject*>(object.data()), ObjectRole);
        rows.appendRow(item);
        return object.data();
    }

    // Paints the rows, then runs what the paint scheduled.
    void paint()
    {
        // repaint() paints at once, where update() would merely queue the work. It does nothing on
        // a hidden view, so the view must be shown first.
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    QTemporaryDir userData;
    std::unique_ptr<ScriptedProject> project;
    FakeSourceControlProvider* provider = nullptr;
    ManagedObjectPtr heldProvider;
    QStandardItemModel rows;
    std::unique_ptr<QTreeView> view;
    SourceControlItemDelegate* delegate = nullptr;
    QList<ManagedObjectPtr> objects;
};

} // namespace

TEST_F(SourceControlItemDelegateTest, EachStateShowsItsPictureAndTooltipLines)
{
    const QString icons = QStringLiteral(":/SourceControl/");
    // Another user's delete or lock picks a more specific picture than a plain checkout. In the
    // first case alice and bob have the file open and bob deletes it, so the delete picture wins,
    // yet the tooltip lists both names without marking bob. A lock is marked: dave becomes "dave
    // (Lock Owner)". The heading is plural for two users and singular for one.
    const struct {
        const char* name;
        int state;
        QList<OtherUser> open, deleting, locking;
        QString icon;
        QStringList lines;
    } cases[] = {
        { "edited, others delete", FileEdited, { user("alice"), user("bob") }, { user("bob") }, {},
          icons + "CheckedOutAndOthersDeleteStatusIcon.png",
          { "Checked out", "Checked out by other users:", "alice", "bob" } },
        { "edited, another locks", FileEdited, { user("dave") }, {}, { user("dave") },
          icons + "CheckedOutAndOthersLockedStatusIcon.png",
          { "Checked out", "Checked out by other user:", "dave (Lock Owner)" } },
        { "edited, another edits", FileEdited, { user("erin") }, {}, {},
          icons + "CheckedOutAndOthersCheckedOutStatusIcon.png",
          { "Checked out", "Checked out by other user:", "erin" } },
        { "edited alone", FileEdited, {}, {}, {}, icons + "CheckedOutStatusIcon.png", { "Checked out" } },
        { "not opened, another deletes", FileUpToDate, { user("carol") }, { user("carol") }, {},
          icons + "OthersDeleteStatusIcon.png", { "Checked out by other user:", "carol" } },
        { "not opened, another edits", FileUpToDate, { user("carol") }, {}, {},
          icons + "OthersCheckedOutStatusIcon.png", { "Checked out by other user:", "carol" } },
        { "not opened, another locks", FileUpToDate, { user("carol") }, {}, { user("carol") },
          icons + "OthersLockedStatusIcon.png", { "Checked out by other user:", "carol (Lock Owner)" } },
        { "up to date", FileUpToDate, {}, {}, {}, QString(), {} },
        { "marked for delete", FileDeleted, {}, {}, {}, QString(), {} },
        { "out of sync", FileOutOfDate, {}, {}, {}, icons + "OutOfSyncStatusIcon.png", { "Out of Sync" } },
        { "edited, out of sync", FileEditedOutOfDate, {}, {}, {},
          icons + "CheckedOutAndOutOfSyncStatusIcon.png", { "Checked out and Out of Sync" } },
        { "marked for add", FileNotControlled, {}, {}, {}, icons + "AddedStatusIcon.png", { "Marked for Add" } },
        { "locked here", FileLockedByUser, {}, {}, {}, icons + "LockedStatusIcon.png", { "Locked" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an object of its own. The scripts are keyed by object, so earlier cases
        // can't affect later ones.
        ManagedObject* object = addRow();
        project->states.insert(object, c.state);
        project->open.insert(object, c.open);
        project->deleting.insert(object, c.deleting);
        project->locking.insert(object, c.locking);
        // An empty path stands for no picture, as for files that are up to date or marked for
        // delete.
        EXPECT_EQ(delegate->statusIconPath(object), c.icon);
        // Every state picture is there to draw.
        EXPECT_EQ(delegate->statusPixmap(object).isNull(), c.icon.isEmpty());
        EXPECT_EQ(delegate->statusToolTipLines(object), c.lines);
    }

    // Without a provider no row shows a state.
    ManagedObject* edited = objects.first().data();
    project->provider = nullptr;
    EXPECT_EQ(delegate->statusIconPath(edited), QString());
    EXPECT_EQ(delegate->statusToolTipLines(edited), QStringList());
}

TEST_F(SourceControlItemDelegateTest, PaintedRowsAreRefreshedOnceAndAllOfThemOnlyWhileTheWindowIsActive)
{
    ManagedObject* first = addRow();
    ManagedObject* second = addRow();
    view->resize(300, 200);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Drops whatever was recorded while the window came up, so the counts below start at zero.
    project->refreshes.clear();

    paint();
    ASSERT_EQ(project->refreshes.size(), 1);
    // Compared as sets, because the order in which rows are painted is not part of the rule.
    EXPECT_EQ(QSet<ManagedObject*>(project->refreshes.first().cbegin(), project->refreshes.first().cend()),
              (QSet<ManagedObject*> { first, second }));
    paint();
    // Painting the same rows again asks nothing new, so repeated repaints don't flood the provider
    // with requests.
    EXPECT_EQ(project->refreshes.size(), 1);

    // A new row alone is asked about.
    ManagedObject* third = addRow();
    paint();
    ASSERT_EQ(project->refreshes.size(), 2);
    // The two older rows are painted again as well, but the batch holds just the one not yet asked
    // about.
    EXPECT_EQ(project->refreshes.last(), QList<ManagedObject*> { third });

    // The periodic refresh asks about every shown row, only in the active window.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // A precondition: if the view were still active, the check that nothing is refreshed would
    // test the wrong case.
    ASSERT_FALSE(view->isActiveWindow());
    // Calls the slot by name instead of waiting for the periodic refresh. In the same thread it
    // runs before invokeMethod() returns, so the count can be checked right away. A false result
    // would mean that no such slot exists.
    ASSERT_TRUE(QMetaObject::invokeMethod(delegate, "updateStatusForAllVisibleObjects"));
    EXPECT_EQ(project->refreshes.size(), 2);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(view->isActiveWindow());
    project->refreshes.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(delegate, "updateStatusForAllVisibleObjects"));
    ASSERT_FALSE(project->refreshes.isEmpty());
    // Looks at the last batch rather than the number of batches, so further refreshes don't
    // matter. Rows already asked about are included this time, unlike when painting.
    EXPECT_EQ(QSet<ManagedObject*>(project->refreshes.last().cbegin(), project->refreshes.last().cend()),
              (QSet<ManagedObject*> { first, second, third }));
}
