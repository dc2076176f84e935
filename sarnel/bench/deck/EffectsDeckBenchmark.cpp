// What showing a bus in the effects deck costs: switching between two buses of 16 effects each
// (every switch throws one rack away and builds the other) against building and dropping the
// same panels and units directly in a layout. The deck's own work (chain signals, placeholders,
// panners, meters, selection bindings) must stay small (goal: at most 1.5x).
#include "AppStyleProperties.h"
#include "BuildTestProject.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/EffectsDeckWidget.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "ObjectModelServices.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

const char* const kEffects[] = { "CompressorEffect", "MultibandEqEffect", "LowpassEffect", "HighpassEffect",
    "DelayEffect", "ChorusEffect", "FlangerEffect", "ParamEqEffect", "LimiterEffect", "ThreeEQEffect",
    "ChannelMixEffect", "DistortionEffect", "TremoloEffect", "PitchShifterEffect", "SFXReverbEffect" };

struct DeckScene
{
    DeckScene()
    {
        qputenv("LOCALAPPDATA", QDir(folder.path()).filePath(QStringLiteral("user")).toUtf8());
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        loadProjectModel();
        project = std::make_unique<BuildTestProject>();
        auto* mixer = qobject_cast<Mixer*>(project->workspace->mixer());
        UndoMacroScope edit(QStringLiteral("Add Buses"));
        for (MixerGroup*& bus : buses) {
            bus = mixer->createGroupBus(QStringLiteral("Bus"));
            for (const char* entity : kEffects)
                bus->effectChain()->insertEffect(0, project->make<MixerEffect>(entity));
        }
        deck = std::make_unique<EffectsDeckWidget>();
        deck->resize(2400, EffectsDeckWidget::kDeckExtent);
        content = new QGraphicsWidget;
        layout = new GraphicsLinearLayout(1);
        content->setLayout(layout);
        directScene.addItem(content);
    }

    QTemporaryDir folder;
    std::unique_ptr<BuildTestProject> project;
    MixerGroup* buses[2] = { nullptr, nullptr };
    std::unique_ptr<EffectsDeckWidget> deck;
    QGraphicsScene directScene;
    QGraphicsWidget* content = nullptr;
    GraphicsLinearLayout* layout = nullptr;
};

DeckScene& scene()
{
    return ZevoBench::fixture<DeckScene>();
}

void BM_EffectsDeckSetBus16Effects(benchmark::State& state)
{
    DeckScene& s = scene();
    int which = 0;
    for (auto _ : state) {
        s.deck->setBus(s.buses[which]);
        which = 1 - which;
    }
    s.deck->setBus(nullptr);
    state.counters["effects"] = double(s.buses[0]->effectChain()->effects().size());
}
BENCHMARK(BM_EffectsDeckSetBus16Effects)->Unit(benchmark::kMillisecond);

// The same panels and units made directly for each effect and put into a layout, the previous
// rack's dropped first.
void BM_Build16PanelsAndUnitsDirectly(benchmark::State& state)
{
    DeckScene& s = scene();
    int which = 0;
    for (auto _ : state) {
        while (s.layout->count() > 0) {
            QGraphicsLayoutItem* item = s.layout->itemAt(0);
            s.layout->removeAt(0);
            delete item->graphicsItem();
        }
        for (MixerEffect* effect : s.buses[which]->effectChain()->effects()) {
            auto* unit = new EffectsUnitGraphicsWidget(EffectsDeckWidget::createPanelForEffect(effect));
            unit->setFlag(QGraphicsItem::ItemIsSelectable);
            s.layout->addItem(unit);
        }
        which = 1 - which;
    }
}
BENCHMARK(BM_Build16PanelsAndUnitsDirectly)->Unit(benchmark::kMillisecond);

} // namespace
