// The track area's two caches of work: scrolling a 10-minute sound by one viewport width paints
// from its waveform cache, onward (the cache grows ahead between paints) and back and forth
// (against repainting with the cache dropped), and rebuilding the path of
// an automation curve of 2,000 points (against the same polyline built with lineTo).
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Entity.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/SoundGraphicsWidget.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationModelClasses.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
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

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// At this rate 10 minutes are 4,800,000 frames, or 9,600,000 bytes of 16-bit samples.
constexpr int kRate = 8000;
const double kMinutes = ZevoBench::sized(10.0, 0.5);
// The width of the view, of the painted image and of one scroll step, so a step onward exposes
// columns that border on the last ones without overlapping them.
constexpr int kViewport = 1200;
const int kPoints = ZevoBench::sized(2000, 100);

// A mono 16-bit file whose level rises and falls every few seconds.
bool writeWave(const QString& path, int frames)
{
    // The buffer may start uninitialized because the loop below writes both bytes of every frame.
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        // The level swings between 0.2 and 0.9, repeating about every 4.5 seconds. The largest
        // sample is therefore 0.9 * 30000 = 27000, which fits a qint16.
        const double level = 0.2 + 0.7 * std::abs(std::sin(t * 0.7));
        qToLittleEndian(qint16(level * 30000 * std::sin(2 * M_PI * 110 * t)), data.data() + 2 * i);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // WAV numbers are little-endian whatever the host's byte order, so each value is converted
    // before its bytes are written.
    const auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); file.write(b, 4); };
    const auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); file.write(b, 2); };
    file.write("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    put32(quint32(36 + data.size()));
    file.write("WAVEfmt ");
    // The format chunk's 16 bytes follow: PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample. The last three must agree with the 2-byte mono frames
    // written above, or a reader would misjudge the length.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    file.write("data");
    put32(quint32(data.size()));
    file.write(data);
    return true;
}

struct TrackAreaScene
{
    // Each early return leaves ready false, and the benchmarks then skip with an error instead of
    // using the null pointers.
    TrackAreaScene()
    {
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = project->workspace();
        MasterAssetFolder* master = workspace ? MasterAssetFolder::existingInstance(project->model()) : nullptr;
        if (!master) {
            qWarning("track area bench: no asset folder");
            return;
        }
        const QDir assets = master->assetsFolder();
        QDir().mkpath(assets.absolutePath());
        // The sound file is on disk before the AudioFile that refers to it is made. Its name has
        // to match the one given to initializeAssetPath below.
        if (!writeWave(assets.absoluteFilePath(QStringLiteral("long.wav")), int(kMinutes * 60 * kRate)))
            return;
        {
            UndoMacroScope macro(QStringLiteral("Bench"));
            ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
            held.append(made);
            event = qobject_cast<Event*>(made.data());
            if (!event)
                return;
            event->setUpNewEvent(workspace, true);
            event->addGroupTrack(QString());
            ManagedObjectPtr file(ManagedObjectFactory(project->model())
                    .create(*project->model()->entity(QStringLiteral("AudioFile")), QUuid::createUuid()));
            held.append(file);
            audioFile = qobject_cast<AudioFile*>(file.data());
            audioFile->initializeAssetPath(QStringLiteral("long.wav"), false);
            master->addRelationshipDestination("assets", audioFile);
            GroupTrack* track = event->groupTracks().first();
            ManagedObjectPtr made2 = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(made2);
            sound = qobject_cast<SingleSound*>(made2.data());
            sound->setAudioTrack(track);
            sound->setParameter(event->timeline());
            sound->setAudioFile(audioFile);
            sound->setStart(0.0);
            // The sound spans the whole file, 600 seconds at full size, so there is waveform to
            // draw along the item's entire width.
            sound->setLength(kMinutes * 60);

            // An automation curve of 2,000 points.
            ManagedObjectPtr automation = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* o) {
                // The curve automates the volume of the track's bus, not of the sound on it.
                o->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
                o->addRelationshipDestination("audioTrack", track);
                o->addRelationshipDestination("objectBeingAutomated", track->bus());
            });
            held.append(automation);
            automationTrack = qobject_cast<AutomationTrack*>(automation.data());
            ManagedObjectPtr curve = createNewObject(automationTrack, QStringLiteral("AutomationCurve"), [&](ManagedObject* o) {
                qobject_cast<AutomationCurve*>(o)->setParameterAndAutomationTrack(event->timeline(), automationTrack);
            });
            held.append(curve);
            auto* c = qobject_cast<AutomationCurve*>(curve.data());
            for (int i = 0; i < kPoints; ++i) {
                ManagedObjectPtr point = createNewObject(c, QStringLiteral("AutomationPoint"), [&](ManagedObject* o) {
                    auto* p = qobject_cast<AutomationPoint*>(o);
                    // Points lie 0.25 apart, so 2,000 of them end at 499.75, within the sound's
                    // 600 seconds.
                    p->setPosition(i * 0.25);
                    // Values run between -30 and -5, so neighbouring points differ in height and
                    // the path isn't a flat line.
                    p->setValue(float(-30.0 + 25.0 * std::abs(std::sin(i * 0.1))));
                    // Points 0, 3, 6 and so on get a non-zero shape, so the path mixes two kinds
                    // of segment. The lineTo benchmark ignores the shape.
                    p->setCurveShape(i % 3 == 0 ? 0.4f : 0.0f);
                    c->addAutomationPoint(p);
                });
                held.append(point);
            }
        }
        event->timeline()->ruler()->setScaleRatio(0.01);
        view = std::make_unique<AudioTrackGraphicsView>(event->timeline());
        view->resize(kViewport, 600);
        // Set again so that the scale is 0.01 whatever building and resizing the view did to it.
        // 600 seconds then come to 60,000 pixels, 50 viewports.
        event->timeline()->ruler()->setScaleRatio(0.01);
        for (QGraphicsItem* item : view->scene()->items()) {
            if (auto* found = dynamic_cast<SoundGraphicsWidget*>(item))
                soundItem = found;
            if (auto* lane = dynamic_cast<AutomationMultiCurveWidget*>(item))
                curveWidget = lane->mainCurveWidget();
        }
        // The peak data is asked for only once both widgets are found, since the checks stop at
        // the first failure.
        if (!soundItem || !curveWidget || !audioFile->ensurePeakData()) {
            qWarning("track area bench: items %d %d, file %s", soundItem != nullptr, curveWidget != nullptr,
                qPrintable(audioFile->audioFilePath()));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        // Events are processed while waiting so that work delivered through the event loop can
        // finish. The wait ends after 60 seconds at the latest.
        while (audioFile->pendingGeneration() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A wait that timed out, or a generation that ended without peak data, leaves the scene
        // unready, so no benchmark times a paint that lacks its waveform.
        ready = !audioFile->pendingGeneration() && audioFile->currentPeakData();
    }

    // Paints the item's exposed columns [left, left + viewport) as a view would.
    void paintAt(double left)
    {
        QStyleOptionGraphicsItem option;
        // The exposed rectangle is in the item's own coordinates, which is why it starts at left
        // and not at 0.
        option.exposedRect = QRectF(left, 0, kViewport, soundItem->size().height());
        QPainter painter(&target);
        // Shifts the exposed columns onto the image: with left at 2400, item column 2400 is drawn
        // at x = 0. Without it, everything beyond the first viewport would fall outside the image.
        painter.translate(-left, 0);
        soundItem->paint(&painter, &option, nullptr);
    }

    // Declared first so that it is destroyed last, after the view and the held objects that depend
    // on its model. The raw pointers below own nothing.
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    AudioFile* audioFile = nullptr;
    SingleSound* sound = nullptr;
    AutomationTrack* automationTrack = nullptr;
    std::unique_ptr<AudioTrackGraphicsView> view;
    SoundGraphicsWidget* soundItem = nullptr;
    AutomationCurveGraphicsWidget* curveWidget = nullptr;
    // One image serves all paints and isn't cleared between them, so neither allocating nor
    // filling it enters the timings.
    QImage target { kViewport, 100, QImage::Format_ARGB32_Premultiplied };
    bool ready = false;
};

TrackAreaScene& scene()
{
    return ZevoBench::fixture<TrackAreaScene>();
}

// One viewport further along the sound per iteration, wrapping at its end.
double nextLeft(double& left, double width)
{
    // The step comes before the check, so a scroll from 0 first paints at 1200. In a 60,000 pixel
    // item the last place is 58,800, which ends exactly at the edge; the next step would overrun
    // it and goes back to 0.
    left += kViewport;
    if (left + kViewport > width)
        left = 0.0;
    return left;
}

// Scrolls onward by one viewport per iteration, letting the event loop run between the paints
// as it does between a view's frames: that is when the cache grows ahead. Times the paints
// alone, or with what runs between them.
void scrollOnward(benchmark::State& state, bool timeBetweenPaints)
{
    TrackAreaScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const double width = shown.soundItem->size().width();
    double left = 0.0;
    // Drops what earlier benchmarks, or an earlier run of this one with fewer iterations, left in
    // the cache, so each run starts from the same state.
    shown.soundItem->refreshWaveFormDisplay();
    for (auto _ : state) {
        shown.paintAt(nextLeft(left, width));
        if (!timeBetweenPaints)
            state.PauseTiming();
        // Events run in both modes, so the paints meet a cache that has grown in the same way.
        // Only whether that growth is timed differs.
        QCoreApplication::processEvents();
        if (!timeBetweenPaints)
            state.ResumeTiming();
    }
    state.counters["itemWidth"] = width;
}

void BM_ScrollingASoundByOneViewportPaintsFromTheCache(benchmark::State& state)
{
    scrollOnward(state, false);
}
BENCHMARK(BM_ScrollingASoundByOneViewportPaintsFromTheCache)->Unit(benchmark::kMillisecond);

// All the rendering the onward scroll takes: its paints and the growth between them.
void BM_ScrollingASoundByOneViewportWithTheGrowthBetweenPaints(benchmark::State& state)
{
    scrollOnward(state, true);
}
BENCHMARK(BM_ScrollingASoundByOneViewportWithTheGrowthBetweenPaints)->Unit(benchmark::kMillisecond);

// Scrolling right by one viewport and back again: after the first turn both places come from
// the cache.
void BM_ScrollingASoundBackAndForthByOneViewport(benchmark::State& state)
{
    TrackAreaScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    // Starts from the middle so there is sound on both sides of the two places painted.
    const double middle = shown.soundItem->size().width() / 2;
    shown.soundItem->refreshWaveFormDisplay();
    // Odd turns paint one viewport right of the middle and even turns the middle itself: 31,200
    // and 30,000 in a 60,000 pixel item. No events are processed here between the paints.
    int turn = 0;
    for (auto _ : state)
        shown.paintAt(middle + (++turn % 2) * kViewport);
}
BENCHMARK(BM_ScrollingASoundBackAndForthByOneViewport)->Unit(benchmark::kMillisecond);

void BM_RepaintingASoundWithTheCacheDropped(benchmark::State& state)
{
    TrackAreaScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const double width = shown.soundItem->size().width();
    double left = 0.0;
    for (auto _ : state) {
        // The drop is inside the timed loop, so every paint has to render its viewport anew. The
        // places visited are those of the onward scroll, which makes the two comparable.
        shown.soundItem->refreshWaveFormDisplay();
        shown.paintAt(nextLeft(left, width));
    }
}
BENCHMARK(BM_RepaintingASoundWithTheCacheDropped)->Unit(benchmark::kMillisecond);

void BM_RecomputingTheAutomationPathOf2000Points(benchmark::State& state)
{
    TrackAreaScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    // Calls the recomputation directly, so neither painting nor event handling is part of the
    // time.
    for (auto _ : state)
        shown.curveWidget->recomputePath();
    state.counters["points"] = shown.curveWidget->points().size();
}
BENCHMARK(BM_RecomputingTheAutomationPathOf2000Points)->Unit(benchmark::kMicrosecond);

// The same points joined by straight lines, computed from the model as the path is.
void BM_BuildingThe2000PointPolylineWithLineTo(benchmark::State& state)
{
    TrackAreaScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    AutomationCurve* curve = shown.curveWidget->automationCurve();
    // Fetched once, before the loop, so that getting the points in order isn't timed.
    const QList<AutomationPoint*> points = curve->sortedAutomationPoints();
    const Ruler* ruler = shown.event->timeline()->ruler();
    for (auto _ : state) {
        // Starts at x = 0 on the first point's level, and the loop then visits that point too.
        // first() needs a non-empty list, which the scene's points guarantee.
        QPainterPath path(QPointF(0, shown.curveWidget->valueToY(points.first()->value())));
        for (AutomationPoint* point : points)
            path.lineTo(ruler->pixelOf(point->position()), shown.curveWidget->valueToY(point->value()));
        // Nothing reads the path, so without this the compiler would be free to drop work whose
        // result goes unused.
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_BuildingThe2000PointPolylineWithLineTo)->Unit(benchmark::kMicrosecond);

} // namespace
