// The manager as live-update synchronisation partner, without banks and without a peer: each operation logs
// its name, and the link's refusal to send before any handshake comes back to the caller.
#include "runtime_test_support.h"
#include "zevo_runtime_manager.h"

#include <functional>
#include <string>

using namespace Zevo;

namespace {

TEST(ManagerSync, OperationsLogTheirNameAndPassTheLinksRefusalBack)
{
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(true, &m), ZEVO_OK);
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(16, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    LiveUpdateSyncManager* sync = m;
    // Live-update commands reach the manager through the lookup.
    EXPECT_EQ(m->models().lookup()->lookupSyncManager(NULL_GUID, true), (void*)sync);
    const BankHashRecord record = {};
    struct Case
    {
        const char* function;
        std::function<ZEVO_RESULT()> call;
        ZEVO_RESULT result;
    };
    const Case cases[] = {
        {"Manager::sendConnectTimeHash", [&] { return sync->sendConnectTimeHash(); }, ZEVO_ERR_INTERNAL},
        {"Manager::blindlyAcceptLegacyModelHash", [&] { return sync->blindlyAcceptLegacyModelHash(&record); },
         ZEVO_ERR_INTERNAL},
        {"Manager::compareConnectTimeHash", [&] { return sync->compareConnectTimeHash(&record, 1); },
         ZEVO_ERR_INTERNAL},
        {"Manager::compareLoadTimeHash", [&] { return sync->compareLoadTimeHash(&record); }, ZEVO_OK},
        {"Manager::finishSync", [&] { return sync->finishSync(); }, ZEVO_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        EXPECT_EQ(c.call(), c.result);
        bool logged = false;
        for (const ZevoTest::LogLine& line : log.lines())
            logged = logged || (line.function == c.function && line.message == "\n");
        EXPECT_TRUE(logged);
    }
    EXPECT_EQ(m->release(), ZEVO_OK);
}

} // namespace
