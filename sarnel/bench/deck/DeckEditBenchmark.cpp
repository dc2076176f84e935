// What a drag costs on a deck dial: one move written through the edit protocol (a named undo
// macro whose head merges the moves of one gesture) against a bare property write inside one
// open macro, and the 1,000th move of a gesture against its first. A drag writes on every mouse
// move, so the protocol's share must stay small (goals: at most 3x and 2x).
#include "AppStyleProperties.h"
#include "BuildTestProject.h"
#include "Deck/DialControl.h"
#include "Model/EventMixer.h"
#include "Model/MixerBus.h"
#include "ObjectModelServices.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

// The mouse gesture the writes belong to; a new press starts the next.
int sGesture = 0;

struct DialScene
{
    DialScene()
    {
        qputenv("LOCALAPPDATA", QDir(folder.path()).filePath(QStringLiteral("user")).toUtf8());
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        ObjectModelServices::setMousePressCountSource([] { return sGesture; });
        loadProjectModel();
        project = std::make_unique<BuildTestProject>();
        Event* event = project->addEvent(QString(), QStringLiteral("Drag"));
        bus = event->mixer()->masterBus();
        dial.reset(createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume", Qt::red, 1));
    }

    // Values of a drag that never repeat the one before.
    float value(long i) const { return -60.0f + float(i % 600) * 0.1f; }

    QTemporaryDir folder;
    std::unique_ptr<BuildTestProject> project;
    MixerBus* bus = nullptr;
    std::unique_ptr<DeckDialControl> dial;
};

DialScene& scene()
{
    static DialScene sScene;
    return sScene;
}

// Moves of long gestures through the control: every 1,000 moves a new press.
void BM_DragMoveThroughTheControl(benchmark::State& state)
{
    DialScene& s = scene();
    long i = 0;
    ++sGesture;
    for (auto _ : state) {
        if (++i % 1000 == 0)
            ++sGesture;
        s.dial->applyValueChange(s.value(i));
    }
    s.project->dataSet->undoStack()->clear();
}
BENCHMARK(BM_DragMoveThroughTheControl);

// The same writes made directly on the bus inside one open macro.
void BM_BarePropertyWriteInAnOpenMacro(benchmark::State& state)
{
    DialScene& s = scene();
    long i = 0;
    {
        UndoMacroScope macro(QStringLiteral("Set Volume"));
        for (auto _ : state)
            s.bus->setPropertyValue("volume", s.value(++i));
    }
    s.project->dataSet->undoStack()->clear();
}
BENCHMARK(BM_BarePropertyWriteInAnOpenMacro);

// The n-th move of a fresh gesture, the n - 1 before it untimed.
void BM_NthMoveOfAGesture(benchmark::State& state)
{
    DialScene& s = scene();
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        ++sGesture;
        for (long i = 1; i < n; ++i)
            s.dial->applyValueChange(s.value(i));
        state.ResumeTiming();
        s.dial->applyValueChange(s.value(n));
        state.PauseTiming();
        s.project->dataSet->undoStack()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NthMoveOfAGesture)->Arg(1)->Arg(1000)->Iterations(200)->Repetitions(5);

} // namespace
