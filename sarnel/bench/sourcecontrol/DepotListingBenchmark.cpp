// The depot browser listing 20,000 project files in 200 folders, against inserting the same
// rows in sorted order into a QStandardItemModel.
#include "Browser/TreeModel.h"
#include "SourceControl/DepotWorkspaceOpenDialog.h"
#include "SourceControl/SourceControlProvider.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardItemModel>

#include <memory>

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;

// Answers a file search with every file at once, folders interleaved as a server may list them.
class ListingProvider : public SourceControlProvider
{
public:
    QString repositoryPathPrefix() const override { return QStringLiteral("//"); }
    // list() emits its files under this same number, so that a listener can match them to its
    // search.
    unsigned int findFiles(const QString&) override { return 7; }
    void list()
    {
        // The file loop is the outer one: File 000 of all 200 folders comes first, then File 001
        // of each. Consecutive paths therefore never share a folder, and a folder gets its 100
        // files over 100 passes.
        for (int file = 0; file < kFilesPerFolder; ++file) {
            for (int folder = 0; folder < kFolders; ++folder) {
                SourceControlFileStat stat;
                // Padding to three digits makes text order equal number order: folder 7 and file
                // 12 give "//depot/Folder 007/File 012.kavro".
                stat.depotFile = QStringLiteral("//depot/Folder %1/File %2.kavro").arg(folder, 3, 10, QLatin1Char('0')).arg(file, 3, 10, QLatin1Char('0'));
                emit fileFound(7, stat);
            }
        }
    }
};

void BM_DepotDialogListing(benchmark::State& state)
{
    ListingProvider provider;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<DepotWorkspaceOpenDialog>(nullptr, QStringLiteral("Open"), &provider, nullptr, 0, QStringLiteral("*.kavro"));
        // Events posted while the dialog was built are delivered here, off the clock, so they do
        // not count towards the listing.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        provider.list();
        state.PauseTiming();
        // Every path starts with //depot, so the files must all end up under a single top-level
        // row.
        if (dialog->model()->rowCount() != 1)
            state.SkipWithError("no depot row");
        dialog.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_DepotDialogListing)->Unit(benchmark::kMillisecond);

void BM_StandardModelSortedInsert(benchmark::State& state)
{
    for (auto _ : state) {
        // The model is built and destroyed within the timed part, whereas the dialog's
        // construction and destruction above are left out.
        QStandardItemModel model;
        auto* depot = new QStandardItem(QStringLiteral("//depot"));
        model.appendRow(depot);
        for (int folder = 0; folder < kFolders; ++folder) {
            // Folders and files are made in ascending order, so appending alone gives sorted rows.
            // Each parent takes ownership of the rows appended to it, and the model of them all.
            auto* row = new QStandardItem(QStringLiteral("Folder %1").arg(folder, 3, 10, QLatin1Char('0')));
            depot->appendRow(row);
            for (int file = 0; file < kFilesPerFolder; ++file)
                row->appendRow(new QStandardItem(QStringLiteral("File %1.kavro").arg(file, 3, 10, QLatin1Char('0'))));
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_StandardModelSortedInsert)->Unit(benchmark::kMillisecond);

} // namespace
