// 100,000 reads of a property through a managed-object wrapper, against the same number of reads
// of a QObject property through the script engine's own QObject wrapper.
#include "ProjectTestSupport.h"
#include "ScriptSystem.h"
#include "WorkspaceDataSet.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QScriptEngine>

namespace {

// The whole loop runs inside the script, so C++ enters the engine once for 100,000 reads and the
// cost of the call hardly weighs on the result. The function returns the last value read, which
// lets the caller check that the property was really reached.
const QString Loop = QStringLiteral("(function() { var s; for (var i = 0; i < 100000; ++i) s = target.%1; return s; })()");

struct Project
{
    Project()
    {
        loadProjectModel();
        dataSet = std::make_unique<WorkspaceDataSet>();
        tag = dataSet->model()->entity(QStringLiteral("Tag"))->createInstance(QUuid::createUuid());
        tag->setPropertyValue("name", QStringLiteral("loud"));
    }
    QScriptEngine* engine() const { return dataSet->scriptSystem()->engine(); }

    // Members are destroyed in reverse order, so tag lets go of its object before the data set
    // goes.
    std::unique_ptr<WorkspaceDataSet> dataSet;
    ManagedObjectPtr tag;
};

Project& project()
{
    return ZevoBench::fixture<Project>();
}

void BM_ManagedObjectWrapperPropertyReads(benchmark::State& state)
{
    QScriptEngine* engine = project().engine();
    engine->globalObject().setProperty(QStringLiteral("target"), engine->toScriptValue(project().tag.data()));
    const QString script = Loop.arg(QStringLiteral("name"));
    for (auto _ : state) {
        const QScriptValue result = engine->evaluate(script);
        // Only the value of the last read is compared, once for each evaluation and outside the
        // script's loop.
        if (result.toString() != QLatin1String("loud"))
            state.SkipWithError("wrong value read");
    }
}
BENCHMARK(BM_ManagedObjectWrapperPropertyReads)->Unit(benchmark::kMillisecond);

void BM_QObjectWrapperPropertyReads(benchmark::State& state)
{
    QScriptEngine* engine = project().engine();
    QObject object;
    object.setObjectName(QStringLiteral("loud"));
    // newQObject leaves ownership with C++ by default, so the engine does not delete this stack
    // object.
    engine->globalObject().setProperty(QStringLiteral("target"), engine->newQObject(&object));
    const QString script = Loop.arg(QStringLiteral("objectName"));
    for (auto _ : state) {
        const QScriptValue result = engine->evaluate(script);
        if (result.toString() != QLatin1String("loud"))
            state.SkipWithError("wrong value read");
    }
    // The engine belongs to the fixture and outlives this function, while object does not. Setting
    // an invalid value removes the global, so no later script finds a wrapper of a destroyed
    // object.
    engine->globalObject().setProperty(QStringLiteral("target"), QScriptValue());
}
BENCHMARK(BM_QObjectWrapperPropertyReads)->Unit(benchmark::kMillisecond);

} // namespace
