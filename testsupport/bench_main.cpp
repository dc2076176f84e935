// The main of every benchmark executable. Tool benchmarks get a QApplication on the offscreen
// platform (or the one ZEVO_BENCH_PLATFORM names, "xcb" for an X server under a window manager,
// as scripts/bench_on_desktop.py runs them), started as the windowed tool starts its windows (initializeWindowing: style, palette,
// fonts, style sheet), and a per-user data folder of their own, removed at exit. A benchmark that
// ends in an error (SkipWithError) makes the process exit with 1, so that the exit test sees it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef ZEVO_BENCH_MAIN_QT
#include "WindowedStartUp.h"

#include <QApplication>
#include <QTemporaryDir>
#endif

namespace {

// The display reporter the format flag asks for (console or JSON), counting the runs that ended in an error.
template <class Base>
class ErrorCountingReporter : public Base
{
public:
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const benchmark::BenchmarkReporter::Run& run : runs)
            errors += run.error_occurred ? 1 : 0;
        Base::ReportRuns(runs);
    }

    int errors = 0;
};

template <class Base>
int runAll()
{
    ErrorCountingReporter<Base> reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.errors;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef ZEVO_BENCH_MAIN_QT
    const QByteArray platform = qgetenv("ZEVO_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    QApplication app(argc, argv);
    initializeWindowing(app);
#endif
    // Read before Initialize consumes the flags.
    const char* format = "console";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            format = argv[i] + 19;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int errors = 0;
    if (std::strcmp(format, "json") == 0)
        errors = runAll<benchmark::JSONReporter>();
    else
        errors = runAll<benchmark::ConsoleReporter>();
    benchmark::Shutdown();
    return errors == 0 ? 0 : 1;
}
