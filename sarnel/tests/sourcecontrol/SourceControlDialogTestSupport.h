/*
 * Gives dialog tests a new project with a fake provider, submit items built on demand, and a log
 * of usage events. The log is a single list for the whole test program, filled only while a
 * UsageRecorder has its callback installed. The fixture owns the items, and tests work with plain
 * pointers to them.
 */
#pragma once

#include "SourceControlProjectTestSupport.h"
#include "ObjectModelServices.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SubmitItemTreeWidget.h"
#include "WorkspaceDataSet.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QTreeView>

#include <memory>
#include <vector>

namespace dialog_test {

// Usage events sent while a recorder lives, as "category/action/label".
inline QStringList& usageEvents()
{
    static QStringList events;
    return events;
}

// The senders are global, so recorders must not overlap: a second one empties the log, and
// whichever dies first stops recording for both. Copying is disabled because a copy's destructor
// would also detach the senders.
class UsageRecorder
{
public:
    UsageRecorder()
    {
        usageEvents().clear();
        ObjectModelServices::setUsageEventSenders(&record, &record);
    }
    ~UsageRecorder() { ObjectModelServices::setUsageEventSenders(nullptr, nullptr); }
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;

private:
    static void record(const QString& category, const QString& action, const QString& label, int)
    {
        // Arguments "a", "b" and "c" are logged as "a/b/c"; the integer is dropped.
        usageEvents().append(QStringLiteral("%1/%2/%3").arg(category, action, label));
    }
};

using sc_test::BoxAnswers;

// A new project with a scripted provider, and items the test makes.
class DialogTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        dataSet = std::make_unique<WorkspaceDataSet>();
        ASSERT_NE(dataSet->workspace(), nullptr);
        fake = new FakeSourceControlProvider;
        held = ManagedObjectPtr(fake);
        fake->initialize(dataSet->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
            Entity::Generic);
        dataSet->setSourceControlProvider(fake);
    }

    void TearDown() override
    {
        // Items go first, then the fixture's hold on the provider, then the project.
        items.clear();
        held = ManagedObjectPtr();
        dataSet.reset();
    }

    // The path also serves as the item's first argument. The returned pointer stays valid until
    // TearDown, even when the vector grows, because only the unique_ptrs move.
    SubmitItem* item(const QString& path, int action = SourceControlFileStat::Edit, bool locked = true,
        const QString& category = QStringLiteral("Events & Folders"))
    {
        SourceControlFileStat stat;
        stat.clientFile = path;
        stat.action = action;
        stat.locked = locked;
        items.push_back(std::make_unique<SubmitItem>(path, QIcon(), path, stat));
        items.back()->setCategoryName(category);
        return items.back().get();
    }

    QList<SubmitItem*> all() const
    {
        QList<SubmitItem*> result;
        for (const auto& owned : items)
            result.append(owned.get());
        return result;
    }

    static void select(SubmitItemTreeWidget* tree, const QList<SubmitItem*>& selected)
    {
        // Each select call below adds a row, so the old selection must be cleared first; an empty
        // list leaves nothing selected.
        tree->treeView()->selectionModel()->clearSelection();
        for (SubmitItem* item : selected)
            tree->treeView()->selectionModel()->select(
                tree->indexOf(item), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Separators are actions too, so they also take an entry.
    static QStringList texts(QMenu* menu)
    {
        QStringList result;
        for (QAction* action : menu->actions())
            result.append(action->text());
        return result;
    }

    BoxAnswers boxes;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    FakeSourceControlProvider* fake = nullptr;
    ManagedObjectPtr held;
    std::vector<std::unique_ptr<SubmitItem>> items;
};

} // namespace dialog_test
