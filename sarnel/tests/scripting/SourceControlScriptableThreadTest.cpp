// A script-defined provider called from the source-control operation thread while the GUI thread
// uses the same engine: the engine lock serialises the two (run under ThreadSanitizer too).
#include "ScriptTestSupport.h"

#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/SourceControlScriptable.h"

#include <atomic>
#include <thread>

TEST_F(ScriptProjectTest, AProviderCalledFromAWorkerThreadSharesTheEngineSafelyWithTheGuiThread)
{
    // `calls` is changed only by fstat, on the worker, and `gui` only by the other loop, so each
    // total shows whether a round was lost. The forEach fills in the remaining members because
    // registering refuses an incomplete provider, and fstat is then replaced by the one that
    // counts.
    writeFile(projectScripts(), QStringLiteral("counter.sc.js"),
        QStringLiteral("calls = 0; gui = 0;"
                       "var provider = {};"
                       "['fstat', 'checkout', 'rename', 'remove', 'revert', 'lock', 'unlock', 'print', 'pendingChanges',"
                       " 'syncPreview', 'sync', 'resolve', 'identifyLocalChanges', 'checkin', 'findFiles', 'setProjectRoot',"
                       " 'separator', 'repositoryPathPrefix', 'settingsUIDefinition', 'deserializeSettings',"
                       " 'serializeSettings'].forEach(function(name) { provider[name] = function() { return null; }; });"
                       "provider.fstat = function(files) {"
                       "  calls += 1;"
                       "  return files.map(function(file) { return { path: file, calls: calls }; });"
                       "};"
                       "sarnel.sourceControl.registerProvider('Counter', provider);"));
    SourceControlScriptSystem* system = dataSet->sourceControlScriptSystem();
    ASSERT_NE(system, nullptr);
    system->reloadScripts();
    QScriptEngine* engine = system->engine();
    // Looked up before the worker starts, so the search through the engine's children runs on one
    // thread only.
    auto* sourceControl = engine->findChild<SourceControlScriptable*>();
    ASSERT_NE(sourceControl, nullptr);

    constexpr int Rounds = 200;
    // Holds the worker back until this thread is about to enter its own loop, so the two loops
    // overlap as much as possible.
    std::atomic<bool> go { false };
    QStringList paths;
    std::thread worker([&] {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < Rounds; ++i) {
            // No locker is taken here: callProviderFunction has to hold the engine lock itself,
            // for the call and for converting the answer.
            const QVariantList answer = sourceControl
                                            ->callProviderFunction(QStringLiteral("Counter"), QStringLiteral("fstat"),
                                                { QStringList { QStringLiteral("file%1.xml").arg(i) } })
                                            .toList();
            paths.append(answer.value(0).toMap().value(QStringLiteral("path")).toString());
        }
    });
    go.store(true);
    for (int i = 0; i < Rounds; ++i) {
        // Taken anew in every round and released at its end, which lets the worker in between two
        // evaluations.
        ScriptEngineLocker locker(system);
        engine->evaluate(QStringLiteral("gui += 1; sarnel.sourceControl.setProviderStatus('Counter', String(gui));"));
    }
    // Only the worker writes `paths`, so it may be read without a lock once the thread has been
    // joined.
    worker.join();

    ASSERT_EQ(paths.size(), Rounds);
    EXPECT_EQ(paths.first(), QStringLiteral("file0.xml"));
    EXPECT_EQ(paths.last(), QStringLiteral("file%1.xml").arg(Rounds - 1));
    ScriptEngineLocker locker(system);
    // Both places are filled by the same argument, giving "200 200".
    EXPECT_EQ(engine->evaluate(QStringLiteral("calls + ' ' + gui")).toString(), QStringLiteral("%1 %1").arg(Rounds));
    EXPECT_FALSE(engine->hasUncaughtException());
}
