/*
 * Drives Monitoring::Module with packets while it has no data callback, one that succeeds, one
 * that fails, and none again after removal. packetOf takes each packet from the memory pool,
 * collect copies what it is handed, and the pool's allocation count before and after shows whether
 * the packets were released.
 */
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_runtime_services.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

using namespace Zevo;

namespace {

struct Received
{
    std::vector<std::vector<uint8_t>> packets;
    ZEVO_RESULT answer = ZEVO_OK;
};

ZEVO_RESULT collect(const void* packet, bool local, void* userData)
{
    Received* received = (Received*)userData;
    EXPECT_TRUE(local);
    // Copies the bytes because the test reads them after addData has consumed the packet; the
    // length 4 must match packetOf.
    received->packets.emplace_back((const uint8_t*)packet, (const uint8_t*)packet + 4);
    return received->answer;
}

void* packetOf(uint8_t first)
{
    uint8_t* packet = (uint8_t*)ZEVO_Memory_Alloc(4);
    memset(packet, first, 4);
    return packet;
}

TEST(MonitoringModule, EveryPacketGoesToTheDataCallbackAndIsFreed)
{
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    {
        // The inner scope destroys the module before the final count, so only memory that outlives
        // it can change the result.
        Monitoring::Module module;
        ASSERT_EQ(module.init(nullptr), ZEVO_OK);
        EXPECT_EQ(module.addData(packetOf(1)), ZEVO_OK) << "nobody takes it: freed";
        Received received;
        ASSERT_EQ(module.setDataCallback(&collect, &received), ZEVO_OK);
        EXPECT_TRUE(module.hasLocalDataCallback());
        EXPECT_EQ(module.addData(packetOf(2)), ZEVO_OK);
        received.answer = ZEVO_ERR_MEMORY;
        EXPECT_EQ(module.addData(packetOf(3)), ZEVO_ERR_MEMORY) << "the callback's failure is returned";
        ASSERT_EQ(received.packets.size(), 2u);
        EXPECT_EQ(received.packets[0][0], 2);
        EXPECT_EQ(received.packets[1][3], 3);
        ASSERT_EQ(module.setDataCallback(nullptr, nullptr), ZEVO_OK);
        EXPECT_EQ(module.addData(packetOf(4)), ZEVO_OK);
        EXPECT_EQ(received.packets.size(), 2u);
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "every packet was consumed";
}

} // namespace
