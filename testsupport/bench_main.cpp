// The main of every benchmark executable. Tool benchmarks get a QApplication on the offscreen
// platform and a per-user data folder of their own, removed at exit.
#include <benchmark/benchmark.h>

#ifdef ZEVO_BENCH_MAIN_QT
#include <QApplication>
#include <QTemporaryDir>
#endif

int main(int argc, char** argv)
{
#ifdef ZEVO_BENCH_MAIN_QT
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
