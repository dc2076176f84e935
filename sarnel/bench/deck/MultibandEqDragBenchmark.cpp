// What one drag step on the multiband equaliser's graph costs with all five bands on: the step
// (an undo macro, two band writes, the handles and both response curves recomputed) against
// the filter design and response computation alone over the same frequencies (goal: at most 2x).
#include "AppStyleProperties.h"
#include "BuildTestProject.h"
#include "Deck/MultibandEqEffectPanel.h"
#include "Model/EventMixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MultibandEqEffect.h"
#include "ObjectModelServices.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// Current mouse press number. Raising it by one tells the edit protocol that the following writes
// belong to a new gesture.
int sGesture = 0;

struct EqScene
{
    EqScene()
    {
        qputenv("LOCALAPPDATA", QDir(folder.path()).filePath(QStringLiteral("user")).toUtf8());
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        // The lambda reads the global on each call, so a benchmark can start a gesture just by
        // incrementing it.
        ObjectModelServices::setMousePressCountSource([] { return sGesture; });
        loadProjectModel();
        project = std::make_unique<BuildTestProject>();
        Event* event = project->addEvent(QString(), QStringLiteral("Drag"));
        eq = project->make<MultibandEqEffect>("MultibandEqEffect");
        {
            // One macro holds the insertion and the 15 band writes (five bands, three properties
            // each).
            UndoMacroScope edit(QStringLiteral("Add"));
            event->mixer()->masterBus()->effectChain()->insertEffect(0, eq);
            const float frequencies[] = {80, 300, 1000, 4000, 12000};
            for (int band = 0; band < 5; ++band) {
                // The suffix completes the property names, so each band is addressed as a base
                // name plus its letter. Quality is not written here and keeps the value the effect
                // already has.
                const QByteArray letter = MultibandEqEffect::bandSuffix(band);
                eq->setPropertyValue("filterType" + letter, int(MultibandEqEffect::Peaking));
                eq->setPropertyValue("frequency" + letter, frequencies[band]);
                eq->setPropertyValue("gain" + letter, 6.0f);
            }
        }
        graph = new MultibandEqSpectrumGraph(eq);
        // The scene takes ownership of the graph. It is declared after the project, so it is
        // destroyed first and the graph goes before the effect it shows.
        scene.addItem(graph);
        graph->resize(372, 140);
        // Pressed after the resize, at the handle's position in the final geometry. No release
        // follows, so each later move continues this drag of band index 2.
        send(QEvent::GraphicsSceneMousePress, graph->bands().at(2).centre);
    }

    void send(QEvent::Type type, const QPointF& at)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(at);
        event.setScenePos(graph->mapToScene(at));
        // A move has no button that caused it, but the left one is still reported as held, as Qt
        // does during a drag.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(Qt::LeftButton);
        // Goes straight to the graph, without the scene's own search for the item under the
        // cursor.
        scene.sendEvent(graph, &event);
    }

    QTemporaryDir folder;
    std::unique_ptr<BuildTestProject> project;
    MultibandEqEffect* eq = nullptr;
    QGraphicsScene scene;
    MultibandEqSpectrumGraph* graph = nullptr;
};

EqScene& eqScene()
{
    return ZevoBench::fixture<EqScene>();
}

// One move of a drag of band C's handle: the whole step the graph runs.
void BM_EqHandleDragStep(benchmark::State& state)
{
    EqScene& s = eqScene();
    // Raised once before the loop, so all moves of a run count as one gesture.
    ++sGesture;
    const QRectF plot = s.graph->plotRect();
    long i = 0;
    for (auto _ : state) {
        // Sweeps the handle from 30% to just under 70% of the plot's width: i = 50 gives 0.5, i =
        // 99 gives 0.696, and i = 100 returns to 0.3. The height cycles every 40 moves, so
        // consecutive steps differ in both directions.
        const double x = plot.left() + plot.width() * (0.3 + 0.4 * double(++i % 100) / 100.0);
        s.send(QEvent::GraphicsSceneMouseMove, QPointF(x, plot.center().y() - double(i % 40)));
    }
    // Runs after the timed loop, so the next run starts with an empty undo stack.
    s.project->dataSet->undoStack()->clear();
}
BENCHMARK(BM_EqHandleDragStep);

// The coefficients and responses of the five bands alone, at the graph's frequencies.
void BM_EqCoefficientsAndResponse(benchmark::State& state)
{
    EqScene& s = eqScene();
    // Taken from the graph, so both benchmarks compute the curves at the same points.
    const QList<float> frequencies = s.graph->curveFrequencies();
    int types[5];
    float centre[5], quality[5], gain[5];
    for (int band = 0; band < 5; ++band) {
        const QByteArray letter = MultibandEqEffect::bandSuffix(band);
        // The band values are read once into plain arrays, which keeps property lookups out of the
        // timing.
        types[band] = s.eq->intPropertyValue("filterType" + letter);
        centre[band] = s.eq->floatPropertyValue("frequency" + letter);
        quality[band] = s.eq->floatPropertyValue("quality" + letter);
        gain[band] = s.eq->floatPropertyValue("gain" + letter);
    }
    std::vector<float> magnitude, phase;
    long i = 0;
    for (auto _ : state) {
        // Only the local array changes, never the effect. The centre runs from 1000 to 1099, so no
        // two consecutive passes get the same input.
        centre[2] = 1000.0f + float(++i % 100);
        computeMultibandEqResponse(types, centre, quality, gain, frequencies, magnitude, phase);
        benchmark::DoNotOptimize(magnitude.data());
    }
}
BENCHMARK(BM_EqCoefficientsAndResponse);

} // namespace
