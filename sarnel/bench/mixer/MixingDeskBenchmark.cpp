// Opening the mixing desk of a mixer with 400 buses in 40 groups and 40 VCAs (its first paint, and
// the whole desk with the strips out of view built too) against laying out as many plain graphics
// widgets with the same child count; and re-filtering the "Selected Buses" desk after 200 buses are
// selected against building those 200 strips on their own.
#include "Editor/EditorContext.h"
#include "Editor/MixerStripFilter.h"
#include "ManagedObjectSelectionModel.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kGroups = 40;
constexpr int kBusesPerGroup = 9; // with the 40 groups, 400 buses
constexpr int kVcas = 40;
constexpr int kSelected = 200;

// A new project whose mixer has the 40 groups with 9 buses each and 40 VCAs.
struct LargeMixer
{
    LargeMixer()
    {
        ZevoBench::registerModelClasses();
        dataSet = std::make_unique<WorkspaceDataSet>(nullptr);
        mixer = qobject_cast<Mixer*>(dataSet->workspace()->mixer());
        UndoMacroScope scope(QStringLiteral("Build"));
        for (int g = 0; g < kGroups; ++g) {
            MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group %1").arg(g));
            for (int b = 0; b < kBusesPerGroup; ++b)
                buses.append(mixer->createGroupBus(QStringLiteral("Bus %1.%2").arg(g).arg(b), group));
            buses.append(group);
        }
        for (int v = 0; v < kVcas; ++v)
            mixer->createVca(QStringLiteral("VCA %1").arg(v));
    }

    std::unique_ptr<WorkspaceDataSet> dataSet;
    Mixer* mixer = nullptr;
    QList<ManagedObject*> buses;
};

LargeMixer& largeMixer()
{
    return ZevoBench::fixture<LargeMixer>();
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_OpenTheMixingDeskOf400BusesAnd40Vcas(benchmark::State& state)
{
    LargeMixer& project = largeMixer();
    ManagedObjectSelectionModel selection;
    int strips = 0;
    for (auto _ : state) {
        auto context = std::make_unique<EditorContext>(project.mixer, nullptr);
        auto desk = std::make_unique<MixingDeskViewController>(context.get(), &selection);
        desk->resize(1600, 600);
        desk->show();
        settle();
        strips = desk->allStripWidgets().size();
        // Closing the desk is not opening it.
        state.PauseTiming();
        desk.reset();
        context.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["strips"] = strips;
}
BENCHMARK(BM_OpenTheMixingDeskOf400BusesAnd40Vcas)->Unit(benchmark::kMillisecond);

// The whole desk: opened as above, then until the strips out of view are built too, a few at a time
// while the event loop is idle, as a user who leaves the desk open gets them.
void BM_BuildTheWholeMixingDeskOf400BusesAnd40Vcas(benchmark::State& state)
{
    LargeMixer& project = largeMixer();
    ManagedObjectSelectionModel selection;
    int strips = 0;
    const auto allComplete = [](const MixingDeskViewController& desk) {
        for (MixerStripGraphicsWidget* strip : desk.allStripWidgets()) {
            if (!strip->isComplete())
                return false;
        }
        return true;
    };
    for (auto _ : state) {
        auto context = std::make_unique<EditorContext>(project.mixer, nullptr);
        auto desk = std::make_unique<MixingDeskViewController>(context.get(), &selection);
        desk->resize(1600, 600);
        desk->show();
        settle();
        QElapsedTimer bound;
        bound.start();
        while (!allComplete(*desk) && bound.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!allComplete(*desk)) {
            state.SkipWithError("strips were still outlines after two minutes");
            break;
        }
        strips = desk->allStripWidgets().size();
        state.PauseTiming();
        desk.reset();
        context.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["strips"] = strips;
}
BENCHMARK(BM_BuildTheWholeMixingDeskOf400BusesAnd40Vcas)->Unit(benchmark::kMillisecond);

// As many plain widgets in rows, each with the children of a bus strip laid out in a column.
void BM_LayOutAsManyPlainWidgets(benchmark::State& state)
{
    const int strips = kGroups * (kBusesPerGroup + 1) + kVcas;
    for (auto _ : state) {
        auto scene = std::make_unique<QGraphicsScene>();
        auto* root = new QGraphicsWidget;
        auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
        root->setLayout(row);
        scene->addItem(root);
        for (int i = 0; i < strips; ++i) {
            auto* strip = new QGraphicsWidget;
            auto* column = new QGraphicsLinearLayout(Qt::Vertical);
            for (int child = 0; child < 4; ++child) {
                auto* part = new QGraphicsWidget;
                part->setPreferredSize(104, 80);
                column->addItem(part);
            }
            strip->setLayout(column);
            row->addItem(strip);
        }
        root->resize(root->effectiveSizeHint(Qt::PreferredSize));
        settle();
        benchmark::DoNotOptimize(root->size());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayOutAsManyPlainWidgets)->Unit(benchmark::kMillisecond);

void BM_RefilterSelectedBusesAfterSelecting200(benchmark::State& state)
{
    LargeMixer& project = largeMixer();
    ManagedObjectSelectionModel selection;
    ManagedObjectSelectionModel browser;
    EditorContext context(project.mixer, nullptr);
    context.mixerStripFilter()->setSelectionModel(&browser);
    MixingDeskViewController desk(&context, &selection);
    desk.resize(1600, 600);
    desk.show();
    settle();
    const QList<ManagedObject*> chosen = project.buses.mid(0, kSelected);
    for (auto _ : state) {
        browser.setSelection(chosen);
        settle();
        state.PauseTiming();
        browser.setSelection({});
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefilterSelectedBusesAfterSelecting200)->Unit(benchmark::kMillisecond);

void BM_Build200StripsAlone(benchmark::State& state)
{
    LargeMixer& project = largeMixer();
    const QList<ManagedObject*> chosen = project.buses.mid(0, kSelected);
    for (auto _ : state) {
        QGraphicsScene scene;
        auto* root = new QGraphicsWidget;
        auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
        root->setLayout(row);
        scene.addItem(root);
        for (ManagedObject* bus : chosen)
            row->addItem(new MixerBusGraphicsWidget(static_cast<MixerBus*>(bus)));
        root->resize(root->effectiveSizeHint(Qt::PreferredSize));
        settle();
    }
}
BENCHMARK(BM_Build200StripsAlone)->Unit(benchmark::kMillisecond);

} // namespace
