// Helpers of the handle tests: a tool runtime to edit, a log of every notification that reaches the shared
// observer lists (with its payload, in order), and a dump of the mixer graph to show that refusals change nothing.
#pragma once

#include "runtime_test_support.h"
#include "zevo_runtime_manager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HandleTest {

/// "#n" for the test id guid(n), "0" for the null id, otherwise "?".
std::string idName(const ZEVO_GUID& id);

/// Registers one recorder per interface on the runtime's shared lists; each notification becomes a line
/// "Interface.operation(model, arguments...)". An observer can be told to fail on its n-th call.
class NotificationLog
{
public:
    explicit NotificationLog(Zevo::ManagerModels* models);
    ~NotificationLog();
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    std::vector<std::string> calls;
    /// The next notification whose line starts with `prefix` returns `result` (after being recorded).
    void failNext(const std::string& prefix, ZEVO_RESULT result);
    /// Records a line and answers the failure set for it, if any.
    ZEVO_RESULT record(const std::string& line);
    void clear() { calls.clear(); }

private:
    struct Recorders;
    Zevo::ManagerModels* mModels;
    std::unique_ptr<Recorders> mRecorders;
    std::string mFailPrefix;
    ZEVO_RESULT mFailResult = ZEVO_OK;
};

/// One line per model of the mixer graph and of the links the handles keep, in id order; equal dumps mean
/// equal graphs.
std::string dumpGraph(Zevo::ManagerModels* models);

/// An initialised tool runtime on the non-real-time no-sound output, with a notification log.
class ToolRuntime
{
public:
    ToolRuntime();
    ~ToolRuntime();
    ToolRuntime(const ToolRuntime&) = delete;
    ToolRuntime& operator=(const ToolRuntime&) = delete;
    Zevo::ObjectLookup* lookup() { return m->models().lookup(); }
    Zevo::ManagerModels* models() { return &m->models(); }
    bool ready() const { return m != nullptr && log != nullptr; }

    Zevo::Manager* m = nullptr;
    std::unique_ptr<NotificationLog> log;
};

/// One check of a refused edit: the result, the assertion line (none when empty), no notification and an
/// unchanged graph.
void expectRefused(ToolRuntime* rt, const std::function<ZEVO_RESULT()>& edit, ZEVO_RESULT result,
                   const std::string& assertion);

/// One row of an edit table: `prepare` brings the graph into shape (its notifications are dropped), `edit`
/// runs the operation. A refused edit must log `assertion` and leave the graph and the log untouched; an
/// accepted one must produce exactly `notifications`.
template <typename G> struct EditCase
{
    const char* name;
    std::function<void(G&)> prepare;
    std::function<ZEVO_RESULT(G&)> edit;
    ZEVO_RESULT result;
    const char* assertion;
    std::vector<std::string> notifications;
};

/// Runs each row on a fresh graph `G` (built on a fresh ToolRuntime).
template <typename G> void runEditCases(const std::vector<EditCase<G>>& cases)
{
    for (const EditCase<G>& c : cases) {
        SCOPED_TRACE(c.name);
        G g;
        ASSERT_TRUE(g.rt.ready());
        if (c.prepare)
            c.prepare(g);
        g.rt.log->clear();
        if (c.result != ZEVO_OK) {
            expectRefused(&g.rt, [&]() { return c.edit(g); }, c.result, c.assertion);
            continue;
        }
        EXPECT_EQ(c.edit(g), ZEVO_OK);
        EXPECT_EQ(g.rt.log->calls, c.notifications);
    }
}

} // namespace HandleTest
