// What a repaint costs once the pictures are cached: 64 stereo bus meters painted after one
// metering update against drawing their cached zone backgrounds alone, and a fader with a
// cached scale against drawing its scale, track and handle pictures alone. Meters and faders repaint
// with every metering pass of every visible strip, so the painting around the pictures must
// stay small (goals: at most 2x and 1.5x).
#include "AppStyleProperties.h"
#include "BuildTestProject.h"
#include "Controls/BusMeters.h"
#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "Controls/MeterChannels.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EventMixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerStrip.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Sets the full painting of meters and faders against drawing just their pictures, on images in
// memory without a window. The meter benchmarks share one MeterScene, the fader benchmarks one
// FaderScene, each built on first use and kept until the program ends. FaderScene starts
// MeterScene first, because that loads the application style and the project model. Every
// iteration opens its own QPainter, so that cost is on both sides of each comparison.
constexpr int MeterCount = 64;
constexpr int MeterHeight = 200;

// One generated project with an event whose bus the meters watch.
struct MeterScene
{
    MeterScene()
    {
        qputenv("LOCALAPPDATA", QDir(folder.path()).filePath(QStringLiteral("user")).toUtf8());
        // Order matters: the resource has to be registered before QSettings can read the style
        // from it, and both style and model are in place before the project and the meters are
        // made.
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        loadProjectModel();
        project = std::make_unique<BuildTestProject>();
        Event* event = project->addEvent(QString(), QStringLiteral("Meters"));
        bus = event->mixer()->masterBus();
        for (int i = 0; i < MeterCount; ++i) {
            auto meter = std::make_unique<MultichannelMeter>(3, 1, true);
            meter->setScale(MixerStrip::volumeDescriptor()->valueCurve());
            // All the meters watch one bus, so a single update of its meter data serves the whole
            // page.
            meter->setMixerBus(bus);
            meters.push_back(std::move(meter));
        }
    }

    // Sixteen columns 30 pixels apart, in rows 204 pixels apart: meter 17 is at x = 32, y = 206.
    // The last one ends at 468 by 814, inside the page of 484 by 820; a higher MeterCount needs a
    // taller page.
    QRectF meterRect(int i) const { return QRectF(2 + (i % 16) * 30, 2 + (i / 16) * (MeterHeight + 4), 16, MeterHeight); }

    QTemporaryDir folder;
    std::unique_ptr<BuildTestProject> project;
    MixerBus* bus = nullptr;
    // Declared after the project, so the meters are destroyed before it.
    std::vector<std::unique_ptr<MultichannelMeter>> meters;
    QImage page { 484, 4 * (MeterHeight + 4) + 4, QImage::Format_ARGB32_Premultiplied };
};

MeterScene& meterScene()
{
    static MeterScene scene;
    return scene;
}

void BM_PaintStereoMetersAfterOneUpdate(benchmark::State& state)
{
    MeterScene& scene = meterScene();
    int pass = 0;
    for (auto _ : state) {
        Zevo::DspMeteringInfo record = MixerBusMeterData::zeroRecord();
        record.numchannels = 2;
        // Steps through ten levels from 0.1 to 0.46 and starts again, so no two passes in a row
        // show the same value. The peak is twice that, 0.2 to 0.92, and stays below the cap of 1.
        const float level = 0.1f + 0.4f * static_cast<float>(pass++ % 10) / 10.0f;
        record.rmslevel[0] = record.rmslevel[1] = level;
        record.peaklevel[0] = record.peaklevel[1] = std::min(1.0f, level * 2.0f);
        // The new record is set and marked once per pass, before the first meter paints, and its
        // cost is part of the timing.
        scene.bus->meterData()->setMeteringInfo(record, record);
        scene.bus->meterData()->markUpdated(0.02f);
        QPainter painter(&scene.page);
        for (int i = 0; i < MeterCount; ++i)
            scene.meters[static_cast<size_t>(i)]->paint(painter, scene.meterRect(i));
    }
    state.SetItemsProcessed(state.iterations() * MeterCount);
}
BENCHMARK(BM_PaintStereoMetersAfterOneUpdate)->Unit(benchmark::kMicrosecond);

void BM_DrawStereoMeterBackgroundsAlone(benchmark::State& state)
{
    MeterScene& scene = meterScene();
    const CurveStrategyPointer scale = MixerStrip::volumeDescriptor()->valueCurve();
    // The first meter's layout stands for all of them, as they are made with the same arguments.
    const MeterChannelLayout& layout = scene.meters.front()->layout();
    for (auto _ : state) {
        QPainter painter(&scene.page);
        for (int i = 0; i < MeterCount; ++i) {
            const QRectF frame = scene.meterRect(i);
            for (int channel = 0; channel < layout.channelCount; ++channel) {
                drawStandardMeterBackground(painter,
                    QRectF(frame.left() + layout.offsets.at(channel), frame.top(), layout.barWidth, frame.height()), scale);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * MeterCount);
}
BENCHMARK(BM_DrawStereoMeterBackgroundsAlone)->Unit(benchmark::kMicrosecond);

// A mixer-strip fader: a 200-pixel track with its scale and one handle.
struct FaderScene
{
    FaderScene()
    {
        // Called for what it loads, not for its result: the descriptor and the pictures below come
        // after the style and the model. It also makes the meter scene the older static, which is
        // destroyed after this one.
        meterScene();
        fader.setGeometry(QRectF(0, 0, 96, 240));
        fader.setMargins(0, 14, 8, 14);
        fader.addHandle(handle);
        fader.setDescriptor(MixerStrip::volumeDescriptor());
        option.exposedRect = fader.rect();
        // The scale's and the track's pictures are drawn once, here.
        scalePicture = fader.scalePicture(&scaleTopLeft);
        trackPicture = fader.trackPicture(&trackTopLeft);
    }

    FaderBase fader { FaderBase::Vertical, 0 };
    KindHandle* handle = new KindHandle(1);
    QStyleOptionGraphicsItem option;
    QPixmap scalePicture;
    QPointF scaleTopLeft;
    QPixmap trackPicture;
    QPointF trackTopLeft;
    QImage page { 96, 240, QImage::Format_ARGB32_Premultiplied };
};

FaderScene& faderScene()
{
    static FaderScene scene;
    return scene;
}

void BM_RepaintFaderWithCachedScale(benchmark::State& state)
{
    FaderScene& scene = faderScene();
    QStyleOptionGraphicsItem handleOption;
    handleOption.exposedRect = scene.handle->boundingRect();
    for (auto _ : state) {
        QPainter painter(&scene.page);
        scene.fader.paint(&painter, &scene.option, nullptr);
        // An item paints in its own coordinates, and with no graphics scene here nothing else
        // moves the painter to the handle. The shift does not add up, since the next iteration has
        // a new painter.
        painter.translate(scene.handle->pos());
        scene.handle->paint(&painter, &handleOption, nullptr);
    }
}
BENCHMARK(BM_RepaintFaderWithCachedScale)->Unit(benchmark::kMicrosecond);

void BM_DrawFaderPicturesAlone(benchmark::State& state)
{
    FaderScene& scene = faderScene();
    // Fetched once outside the loop, so that only the drawing is timed. The loop draws the handle
    // last, on top of the scale and track, as the full repaint does.
    const QPixmap handlePicture = scene.handle->picture();
    for (auto _ : state) {
        QPainter painter(&scene.page);
        painter.drawPixmap(scene.scaleTopLeft, scene.scalePicture);
        painter.drawPixmap(scene.trackTopLeft, scene.trackPicture);
        painter.drawPixmap(scene.handle->pos(), handlePicture);
    }
}
BENCHMARK(BM_DrawFaderPicturesAlone)->Unit(benchmark::kMicrosecond);

} // namespace
