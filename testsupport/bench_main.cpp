// The main of every benchmark executable. Tool benchmarks get a QApplication on the offscreen
// platform (or the one ZEVO_BENCH_PLATFORM names, "xcb" for an X server under a window manager,
// as scripts/bench_on_desktop.py runs them), started as the windowed tool starts its windows (initializeWindowing: style, palette,
// fonts, style sheet), and a per-user data folder of their own, removed at exit. A benchmark that
// ends in an error (SkipWithError) makes the process exit with 1, so that the exit test sees it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#ifdef ZEVO_BENCH_MAIN_QT
#include "WindowedStartUp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>
#endif

namespace {

#ifdef ZEVO_BENCH_MAIN_QT
// The folder of the run: its per-user data folder ("user", named again when the benchmarks end, for they name
// folders of their own) and its temporary folder ("tmp", TMPDIR for the run: the benchmarks' folders are made
// in it). What the tool's objects write as the process ends, into folders they looked up before, stays inside
// it. Removed by an exit handler registered before any of those objects is made, so after they are gone; only
// by the process that made it.
QString& runFolder()
{
    static QString* path = new QString();
    return *path;
}

pid_t gRunFolderOwner = 0;

void removeRunFolder()
{
    if (getpid() == gRunFolderOwner && !runFolder().isEmpty())
        QDir(runFolder()).removeRecursively();
}
#endif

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

// The exit status: 1 when a benchmark ended in an error, or when the filter selected none (a mistyped name must
// not pass as a run that measured nothing).
template <class Base>
int runAll(const char* filter)
{
    ErrorCountingReporter<Base> reporter;
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0) {
        std::fprintf(stderr, "The filter '%s' selects no benchmark of this executable (--benchmark_list_tests lists "
                             "them).\n", filter);
        return 1;
    }
    return reporter.errors == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef ZEVO_BENCH_MAIN_QT
    const QByteArray platform = qgetenv("ZEVO_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    {
        QTemporaryDir made(QDir::tempPath() + QLatin1Char('/') + QFileInfo(QFile::decodeName(argv[0])).fileName()
            + QStringLiteral("-own-XXXXXX"));
        made.setAutoRemove(false);
        runFolder() = made.path();
    }
    gRunFolderOwner = getpid();
    std::atexit(removeRunFolder);
    const QString runUserData = QDir(runFolder()).filePath(QStringLiteral("user"));
    const QString runTemporary = QDir(runFolder()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(runTemporary);
    qputenv("LOCALAPPDATA", QFile::encodeName(runUserData));
    qputenv("TMPDIR", QFile::encodeName(runTemporary));
    QApplication app(argc, argv);
    initializeWindowing(app);
#endif
    // Read before Initialize consumes the flags.
    const char* format = "console";
    const char* filter = ".";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0)
            format = argv[i] + 19;
        else if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            filter = argv[i] + 19;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = std::strcmp(format, "json") == 0 ? runAll<benchmark::JSONReporter>(filter)
                                                        : runAll<benchmark::ConsoleReporter>(filter);
    benchmark::Shutdown();
#ifdef ZEVO_BENCH_MAIN_QT
    qputenv("LOCALAPPDATA", QFile::encodeName(runUserData));
#endif
    return status;
}
