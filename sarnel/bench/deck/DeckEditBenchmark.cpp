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
#include "../BenchFixture.h"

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
    return ZevoBench::fixture<DialScene>();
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

// First moves: every move starts a gesture of its own and so a new undo step.
void BM_FirstMoveOfAGesture(benchmark::State& state)
{
    DialScene& s = scene();
    long i = 0;
    for (auto _ : state) {
        ++sGesture;
        s.dial->applyValueChange(s.value(++i));
        if (i % 1000 == 0) {
            state.PauseTiming();
            s.project->dataSet->undoStack()->clear();
            state.ResumeTiming();
        }
    }
    s.project->dataSet->undoStack()->clear();
}
BENCHMARK(BM_FirstMoveOfAGesture);

// Moves from the 1,000th on of one gesture, which all merge into its step.
void BM_ThousandthMoveOfAGesture(benchmark::State& state)
{
    DialScene& s = scene();
    ++sGesture;
    long i = 0;
    while (i < 999)
        s.dial->applyValueChange(s.value(++i));
    for (auto _ : state)
        s.dial->applyValueChange(s.value(++i));
    s.project->dataSet->undoStack()->clear();
}
BENCHMARK(BM_ThousandthMoveOfAGesture);

} // namespace
