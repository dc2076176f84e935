// Refilling the console's log page with a full history of 5,000 messages against setting the
// same lines as one HTML text on a view, the least any refill costs.
#include "Console/ConsoleTextEdit.h"
#include "Console/LoggingWidget.h"
#include "Framework/Log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// The history full, once per run; every fifth message a warning, every seventh an error.
void fillHistory()
{
    static const bool filled = [] {
        for (int i = 0; i < LoggingHistory::MaximumMessages; ++i) {
            const int level = i % 7 == 0 ? LogLevelError : i % 5 == 0 ? LogLevelWarning : LogLevelInformation;
            writeLog(i % 5, level, QStringLiteral("Loaded bank \"Level %1\" with %2 events in %3 ms").arg(i).arg(i % 97).arg(i % 13));
        }
        QCoreApplication::processEvents();
        return true;
    }();
    Q_UNUSED(filled)
}

void BM_RepopulateLogPage(benchmark::State& state)
{
    fillHistory();
    LoggingWidget page;
    for (auto _ : state) {
        page.repopulate();
        benchmark::DoNotOptimize(page.messageView()->document()->blockCount());
    }
    state.counters["lines"] = page.messageView()->document()->blockCount();
}
BENCHMARK(BM_RepopulateLogPage)->Unit(benchmark::kMillisecond);

void BM_SetHtmlOfTheSameLines(benchmark::State& state)
{
    fillHistory();
    QString html;
    for (const LoggingHistory::Message& message : LoggingHistory::instance()->messages()) {
        html += QStringLiteral("<div>")
            + ConsoleTextEdit::coloredHtml(QColor(QStringLiteral("Gray")), LoggingWidget::messageLine(message))
            + QStringLiteral("</div>");
    }
    ConsoleTextEdit view;
    for (auto _ : state) {
        view.setHtml(html);
        benchmark::DoNotOptimize(view.document()->blockCount());
    }
    state.counters["lines"] = view.document()->blockCount();
}
BENCHMARK(BM_SetHtmlOfTheSameLines)->Unit(benchmark::kMillisecond);

} // namespace
