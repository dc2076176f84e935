// How the command line's steps grow with a project's size: generated projects of 1x, 4x, 16x and
// 32x the events (250, 1,000, 4,000 and 8,000; SARNEL_BENCH_EVENTS sets 1x), each opened (with a
// script that does nothing), validated (-diagnostic), built from an empty cache (cold) and built
// again with nothing changed (warm). The processor seconds of the tool's whole process are
// reported for each step and size, the median of the iterations (one process each), with each
// size's cost as a multiple of the 1x cost of the same step in the same run: a cost that grows
// with the events, not their square, stays near 4, 16 and 32.
#include "../../tests/app/CommandLineRunner.h"
#include "GeneratedProjects.h"
#include "bench_minimal.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
}

namespace {

constexpr std::array<int, 4> Scales { 1, 4, 16, 32 };

int baseEvents()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : 250;
}

// Processor seconds of one run of the tool with the arguments; negative when it failed.
double runTool(const QString& scratch, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(commandLineToolEnvironment(QDir(scratch).filePath(QStringLiteral("user")), scratch));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Timing timing = timed(
        [&] {
            process.start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), arguments);
            return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
        },
        RUSAGE_CHILDREN);
    return timing.wall < 0.0 ? -1.0 : timing.processor;
}

struct StepCosts
{
    double open = 0.0;
    double diagnostic = 0.0;
    double cold = 0.0;
    double warm = 0.0;
};

bool measure(const GeneratedProject& p, const QString& scratch, StepCosts* costs)
{
    const QString script = QDir(scratch).filePath(QStringLiteral("nothing.js"));
    QFile nothing(script);
    if (!nothing.open(QIODevice::WriteOnly) || nothing.write("// opens the project only\n") < 0)
        return false;
    nothing.close();
    const QDir projectFolder = QFileInfo(p.file).dir();
    costs->open = runTool(scratch, { QStringLiteral("-script"), script, p.file });
    costs->diagnostic = runTool(scratch, { QStringLiteral("-diagnostic"), p.file });
    QDir(projectFolder.filePath(QStringLiteral(".cache"))).removeRecursively();
    QDir(projectFolder.filePath(QStringLiteral("Build"))).removeRecursively();
    costs->cold = runTool(scratch, { QStringLiteral("-build"), p.file });
    costs->warm = runTool(scratch, { QStringLiteral("-build"), p.file });
    return costs->open >= 0.0 && costs->diagnostic >= 0.0 && costs->cold >= 0.0 && costs->warm >= 0.0;
}

void BM_ProjectGrowth(benchmark::State& state)
{
    std::array<const GeneratedProject*, Scales.size()> projects {};
    for (size_t i = 0; i < Scales.size(); ++i) {
        projects[i] = generatedProject(baseEvents() * Scales[i]);
        if (!projects[i]) {
            state.SkipWithError("a generated project could not be written");
            return;
        }
    }
    QTemporaryDir scratch;
    std::array<std::vector<StepCosts>, Scales.size()> runs {};
    for (auto _ : state) {
        for (size_t i = 0; i < Scales.size(); ++i) {
            StepCosts costs;
            if (!measure(*projects[i], scratch.path(), &costs)) {
                state.SkipWithError("a step of the command line failed");
                return;
            }
            runs[i].push_back(costs);
        }
    }
    // The median of the runs: one slow run on a loaded machine does not move it.
    const auto median = [&](size_t scale, double StepCosts::*cost) {
        std::vector<double> values;
        for (const StepCosts& run : runs[scale])
            values.push_back(run.*cost);
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    };
    const auto report = [&](const char* step, double StepCosts::*cost) {
        const double base = median(0, cost);
        for (size_t i = 0; i < Scales.size(); ++i) {
            const double seconds = median(i, cost);
            state.counters[QStringLiteral("%1_%2x_cpu_s").arg(QLatin1String(step)).arg(Scales[i]).toStdString()]
                = seconds;
            if (i > 0)
                state.counters[QStringLiteral("%1_%2x_vs_1x").arg(QLatin1String(step)).arg(Scales[i]).toStdString()]
                    = base > 0.0 ? seconds / base : 0.0;
        }
    };
    report("open", &StepCosts::open);
    report("diagnostic", &StepCosts::diagnostic);
    report("cold", &StepCosts::cold);
    report("warm", &StepCosts::warm);
    state.counters["events_1x"] = baseEvents();
}

} // namespace

BENCHMARK(BM_ProjectGrowth)->Unit(benchmark::kSecond)->Iterations(ZevoBench::iterations(3));
