/*
 * Times how 20,000 tagged status records become file statuses, first by feeding them straight to
 * the fstat handler, then by running a whole status operation against a scripted server. Both
 * benchmarks draw on one shared list, which is built on first use together with the empty files on
 * disk that its records name. Neither changes that list: each record is copied before it is handed
 * over.
 */
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
constexpr int FileCount = 20000;

// Tagged status records of files that exist, as in a real workspace.
QList<StrDict> statusRecords()
{
    // Static, so that the folder and its files last until the program ends; the shared records
    // keep naming paths in it.
    static QTemporaryDir folder;
    QList<StrDict> records;
    const QByteArray root = folder.path().toUtf8() + "/";
    // The folders have to exist first, as opening a QFile for writing creates the file but not its
    // directory.
    for (int i = 0; i < 50; ++i)
        QDir(folder.path()).mkpath(QStringLiteral("Sounds/Folder%1").arg(i));
    for (int i = 0; i < FileCount; ++i)
    {
        StrDict record;
        // For i = 120 the name is Sounds/Folder20/file120.wav, both revisions are 120 % 7 + 1 = 2,
        // the change is 1120, and the record carries an edit action because 120 divides by 10.
        const QByteArray name = "Sounds/Folder" + QByteArray::number(i % 50) + "/file" + QByteArray::number(i) + ".wav";
        record.SetVar("depotFile", "//depot/Game/" + name);
        record.SetVar("clientFile", root + name);
        QFile file(QString::fromUtf8(root + name));
        file.open(QIODevice::WriteOnly);
        record.SetVar("isMapped", "");
        record.SetVar("headAction", "edit");
        record.SetVar("headRev", QByteArray::number(i % 7 + 1));
        // Equal to headRev in each record, so no file counts as behind the server.
        record.SetVar("haveRev", QByteArray::number(i % 7 + 1));
        record.SetVar("headChange", QByteArray::number(1000 + i));
        if (i % 10 == 0)
            record.SetVar("action", "edit");
        records.append(record);
    }
    return records;
}

const QList<StrDict>& records()
{
    static const QList<StrDict> all = statusRecords();
    return all;
}

// The records turned into statuses by the handler alone.
void BM_ParseStatusRecords(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new handler for each iteration starts without the statuses of the last one.
        P4CmdFstat handler;
        // Copied because the list is const while OutputStat takes a pointer to a modifiable
        // dictionary.
        for (StrDict record : records())
            handler.OutputStat(&record);
        benchmark::DoNotOptimize(handler.fileStats().size());
    }
}
BENCHMARK(BM_ParseStatusRecords)->Unit(benchmark::kMillisecond);

// The same records as the answer to a status operation: connection step, command, handler
// and the operation's status table.
void BM_StatusOperation(benchmark::State& state)
{
    ScriptedP4Server server;
    // The arguments are ignored: whatever paths are asked for, the answer is the full set of
    // records.
    server.on("fstat", [](const QByteArrayList&, ClientUser* ui) {
        for (StrDict record : records())
            ui->OutputStat(&record);
    });
    P4Connection connection;
    P4ConnectionInfo info;
    info.port = QStringLiteral("1666");
    info.connection = &connection;
    QStringList paths;
    for (int i = 0; i < FileCount; ++i)
        paths << QStringLiteral("/p4-bench-project/file%1.wav").arg(i);
    for (auto _ : state)
    {
        PerforceFstatOperation operation(paths, info);
        operation.prepare();
        operation.execute();
        benchmark::DoNotOptimize(operation.modifiedFileStats().size());
        server.clearCalls();
    }
}
BENCHMARK(BM_StatusOperation)->Unit(benchmark::kMillisecond);
} // namespace
