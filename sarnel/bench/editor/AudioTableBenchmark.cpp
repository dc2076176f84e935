// Refreshing the entry tree of an audio table over a folder of 10,000 files against reading the
// table's entries alone: the refresh adds the comparison with the rows it keeps.
#include "AppStyleProperties.h"
#include "Browser/BrowserWidget.h"
#include "Editor/AudioTableSourceEditor.h"
#include "Model/AudioTable.h"
#include "Model/AutomationModelClasses.h"
#include "Model/Bank.h"
#include "Model/EventModelClasses.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const int kFiles = ZevoBench::sized(10000, 500);

// A project whose bank's audio table reads a folder of 10,000 small files.
struct LargeTable
{
    LargeTable()
    {
        ZevoBench::registerModelClasses();
        setAppStyleProperty(QStringLiteral("FileType.AudioExtensions"), QStringLiteral("*.wav"));
        for (int i = 0; i < kFiles; ++i) {
            QFile file(QDir(folder.path()).filePath(QStringLiteral("line_%1.wav").arg(i, 5, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write("RIFF");
        }
        dataSet = std::make_unique<WorkspaceDataSet>(nullptr);
        UndoMacroScope scope(QStringLiteral("Build"));
        bank = createNewObject(dataSet->workspace()->masterBankFolder(), QStringLiteral("Bank"));
        table = createNewObject(bank.data(), QStringLiteral("AudioTable"));
        table->setPropertyValue("sourceDirectory", folder.path());
        bank->addRelationshipDestination("audioTable", table.data());
    }

    AudioTable* audioTable() const { return qobject_cast<AudioTable*>(table.data()); }

    QTemporaryDir folder;
    std::unique_ptr<WorkspaceDataSet> dataSet;
    ManagedObjectPtr bank;
    ManagedObjectPtr table;
};

LargeTable& largeTable()
{
    return ZevoBench::fixture<LargeTable>();
}

void BM_ReadTheEntriesOf10000Files(benchmark::State& state)
{
    AudioTable* table = largeTable().audioTable();
    int entries = 0;
    for (auto _ : state)
        entries = table->entries().size();
    state.counters["entries"] = entries;
}
BENCHMARK(BM_ReadTheEntriesOf10000Files)->Unit(benchmark::kMillisecond);

// The refresh of a tree that already shows every entry, as after a change in the folder.
void BM_RefreshTheTreeOf10000Files(benchmark::State& state)
{
    AudioTable* table = largeTable().audioTable();
    BrowserWidget pane;
    AudioTableSourceController controller(&pane, table);
    int rows = 0;
    for (auto _ : state) {
        controller.updateTreeModel();
        rows = controller.treeModel()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RefreshTheTreeOf10000Files)->Unit(benchmark::kMillisecond);

} // namespace
