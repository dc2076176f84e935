// Loading a 10 s stereo 48 kHz impulse response into a convolution reverb (decode, blob, tail
// search, 16-bit conversion and the undoable writes) against decoding the same file with a
// reader whose hooks do nothing. The goal: the load takes at most 3 times the bare decode.
#include "../../tests/audio/WavFixtures.h"
#include "../../tests/persistence/ProjectGraph.h"

#include "Framework/AudioFileReader.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "UndoMacroScope.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Two files, so that each load in a row reads a response different from the stored one.
const QString& responseFile(int which)
{
    static const QString paths[2] = { [] {
                                         const QString file = scratch().filePath(QStringLiteral("a.wav"));
                                         WavFixture wav;
                                         wav.channels = 2;
                                         wav.writeSine(file, 10 * 48000, 220.0, 0.7);
                                         return file;
                                     }(),
        [] {
            const QString file = scratch().filePath(QStringLiteral("b.wav"));
            WavFixture wav;
            wav.channels = 2;
            wav.writeSine(file, 10 * 48000, 330.0, 0.6);
            return file;
        }() };
    return paths[which];
}

class DecodeOnlyReader : public AudioFileReader
{
};

void BM_DecodeImpulseFile(benchmark::State& state)
{
    const QString path = responseFile(0);
    for (auto _ : state) {
        DecodeOnlyReader reader;
        reader.setSoundFilePath(path);
        reader.readFile();
        benchmark::DoNotOptimize(reader.length());
    }
}
BENCHMARK(BM_DecodeImpulseFile)->Unit(benchmark::kMillisecond);

void BM_SetIRFromFilePath(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    QTemporaryDir folder;
    persistence_test::Project project(folder.path());
    ManagedObject* made = project.create(QStringLiteral("ConvolutionReverbEffect"));
    auto* reverb = qobject_cast<ConvolutionReverbEffect*>(made);
    if (!reverb) {
        state.SkipWithError("no convolution reverb");
        return;
    }
    initializeNewObject(reverb);
    reverb->objectCreated();
    int which = 0;
    for (auto _ : state) {
        UndoMacroScope scope(QStringLiteral("Load impulse response"));
        reverb->setIRFromFilePath(responseFile(which));
        which ^= 1;
        benchmark::DoNotOptimize(reverb->endFrame());
    }
}
BENCHMARK(BM_SetIRFromFilePath)->Unit(benchmark::kMillisecond);

} // namespace
