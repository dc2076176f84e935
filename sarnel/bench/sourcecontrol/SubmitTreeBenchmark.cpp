// The submit tree over 5,000 changed events in 250 nested folders, against filling a
// QStandardItemModel shown in a tree view with the same rows.
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/Folder.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SubmitItemTreeWidget.h"
#include "ToolSettingsClasses.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

// With 50 top folders there are 50 * 5 = 250 inner folders and 250 * 20 = 5,000 events.
const int kTopFolders = ZevoBench::sized(50, 2);
constexpr int kSubFolders = 5;
constexpr int kEventsPerFolder = 20;

struct SubmitProject
{
    SubmitProject()
    {
        // Set before the data set is built, so that a lookup of this variable during its
        // construction finds the temporary folder and not the user's own.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        auto* root = qobject_cast<Folder*>(project->workspace()->masterEventFolder());
        for (int t = 0; t < kTopFolders; ++t) {
            Folder* top = folderIn(root, QStringLiteral("Area %1").arg(t));
            for (int s = 0; s < kSubFolders; ++s) {
                Folder* sub = folderIn(top, QStringLiteral("Group %1").arg(s));
                for (int e = 0; e < kEventsPerFolder; ++e) {
                    ManagedObjectPtr made = createNewObject(sub, QStringLiteral("Event"));
                    auto* event = qobject_cast<Event*>(made.data());
                    event->setName(QStringLiteral("Event %1").arg(e));
                    sub->addItem(event);
                    // The raw event pointer goes on into the submit item, so a ManagedObjectPtr to
                    // the event is kept for the fixture's lifetime.
                    held << made;
                    SourceControlFileStat stat;
                    // The path is made from the event's id, which keeps it distinct although event
                    // names repeat in every folder. No file is written there.
                    stat.clientFile = QStringLiteral("/p/%1.xml").arg(event->id().toString());
                    items.push_back(std::make_unique<ManagedObjectSubmitItem>(event, QList<ManagedObjectPtr>(), stat.clientFile, stat));
                    // All items get the same category, the one fill() uses for its top row, so
                    // both trees have the same shape.
                    items.back()->setCategoryName(submitCategoryName(0));
                    items.back()->setDisplayName(event->name());
                }
            }
        }
    }
    // The folder is named and added to its parent before it is returned, so the caller can fill it
    // at once. The returned pointer does not own it; held keeps the reference.
    Folder* folderIn(Folder* parent, const QString& name)
    {
        ManagedObjectPtr made = createNewObject(parent, QStringLiteral("EventFolder"));
        auto* folder = qobject_cast<Folder*>(made.data());
        folder->setName(name);
        parent->addItem(folder);
        held << made;
        return folder;
    }
    // The same rows: the category, the two folder levels and the items.
    void fill(QStandardItemModel* model) const
    {
        auto* category = new QStandardItem(submitCategoryName(0));
        model->appendRow(category);
        // Walks the items in the order the constructor made them, and never runs past the end
        // because the loops below have the same bounds. Event e of group s in area t is item (t *
        // 5 + s) * 20 + e: for t = 2, s = 3, e = 4 that is 264.
        auto item = items.cbegin();
        for (int t = 0; t < kTopFolders; ++t) {
            auto* top = new QStandardItem(QStringLiteral("Area %1").arg(t));
            category->appendRow(top);
            for (int s = 0; s < kSubFolders; ++s) {
                auto* sub = new QStandardItem(QStringLiteral("Group %1").arg(s));
                top->appendRow(sub);
                for (int e = 0; e < kEventsPerFolder; ++e, ++item)
                    sub->appendRow(new QStandardItem((*item)->icon(), (*item)->displayName()));
            }
        }
    }
    // Declared first and so destroyed last: the submit items go before the held objects, those
    // before the project, and the temporary folder is removed at the end.
    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    std::vector<std::unique_ptr<ManagedObjectSubmitItem>> items;
};

SubmitProject& submitProject()
{
    return ZevoBench::fixture<SubmitProject>();
}

void BM_SubmitTreeFill(benchmark::State& state)
{
    SubmitProject& data = submitProject();
    for (auto _ : state) {
        // Each iteration starts with an empty tree, and its construction and destruction are timed
        // too. The items are reused, as the fixture owns them and the tree is given plain
        // pointers.
        SubmitItemTreeWidget tree(data.project.get(), nullptr, nullptr);
        for (const auto& item : data.items)
            tree.addSubmitItem(item.get());
        benchmark::DoNotOptimize(tree.rowCount());
    }
}
BENCHMARK(BM_SubmitTreeFill)->Unit(benchmark::kMillisecond);

void BM_SubmitRowsStandardItemModelFill(benchmark::State& state)
{
    SubmitProject& data = submitProject();
    for (auto _ : state) {
        QTreeView view;
        QStandardItemModel model;
        // Attached before the fill, so that the view is told of each row inserted under the
        // category as it happens, rather than meeting a finished model.
        view.setModel(&model);
        data.fill(&model);
        // Has to follow the fill, since it expands the rows present at the time of the call.
        view.expandAll();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SubmitRowsStandardItemModelFill)->Unit(benchmark::kMillisecond);

} // namespace
