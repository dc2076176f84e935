// The runtime's threads that call a game's callbacks give them the stack the public header promises: room for
// a large frame, and a guard below it that an overrunning frame cannot skip. A bank loaded through the game's
// file callbacks (read with a 64 KB buffer on the callback's stack) on the bank load and sample load threads,
// and the event callbacks of its instance on the update thread.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

const size_t PromisedStack = 512 * 1024;
const size_t PromisedGuard = 1024 * 1024;

struct Stack
{
    size_t size = 0;
    size_t guard = 0;
};

std::mutex sLock;
std::map<std::string, Stack> sThreads; // by thread name

void noteThread()
{
    pthread_attr_t attr;
    Stack stack;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack.size);
        pthread_attr_getguardsize(&attr, &stack.guard);
        pthread_attr_destroy(&attr);
    }
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard<std::mutex> hold(sLock);
    sThreads[name] = stack;
}

struct Files
{
    static ZEVO_RESULT open(const char*, unsigned int* size, void** handle, void* userdata)
    {
        noteThread();
        FILE* file = fopen((const char*)userdata, "rb");
        if (!file)
            return ZEVO_ERR_FILE_NOTFOUND;
        fseek(file, 0, SEEK_END);
        *size = (unsigned int)ftell(file);
        fseek(file, 0, SEEK_SET);
        *handle = file;
        return ZEVO_OK;
    }
    static ZEVO_RESULT close(void* handle, void*)
    {
        fclose((FILE*)handle);
        return ZEVO_OK;
    }
    /// Reads through a buffer of its own on the stack, as a game that decrypts or decompresses may.
    static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
    {
        noteThread();
        char frame[64 * 1024];
        *read = 0;
        while (*read < size) {
            const size_t want = std::min<size_t>(sizeof frame, size - *read);
            const size_t got = fread(frame, 1, want, (FILE*)handle);
            std::memcpy((char*)buffer + *read, frame, got);
            *read += (unsigned int)got;
            if (got < want)
                break;
        }
        return *read < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
    static ZEVO_RESULT seek(void* handle, unsigned int position, void*)
    {
        return fseek((FILE*)handle, (long)position, SEEK_SET) == 0 ? ZEVO_OK : ZEVO_ERR_FILE_NOSEEK;
    }
};

ZEVO_RESULT eventCallback(uint32_t type, Sarnel::EventInstance*, void*)
{
    noteThread();
    return ZEVO_OK;
}

TEST(CallbackStacks, TheRuntimesThreadsGiveCallbacksTheStackAndGuardTheHeaderPromises)
{
    ZevoTest::TempFolder folder;
    TestBank bank;
    ASSERT_TRUE(writeTestBank(folder.path(), 4800, &bank));
    {
        std::lock_guard<std::mutex> hold(sLock);
        sThreads.clear();
    }
    // A real-time output: the update runs on its own thread.
    Sarnel::System* system = nullptr;
    ASSERT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(system->initialize(32, 0, 0, nullptr), ZEVO_OK);
    ZEVO_SARNEL_BANK_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.opencallback = Files::open;
    info.closecallback = Files::close;
    info.readcallback = Files::read;
    info.seekcallback = Files::seek;
    info.userdata = (void*)bank.bankPath.c_str();
    Sarnel::Bank* loaded = nullptr;
    ASSERT_EQ(system->loadBankCustom(&info, 0, &loaded), ZEVO_OK);
    Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent("event:/Test", &description), ZEVO_OK);
    ASSERT_EQ(description->loadSampleData(), ZEVO_OK);
    ASSERT_EQ(system->flushSampleLoading(), ZEVO_OK);
    Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
    ASSERT_EQ(instance->setCallback(&eventCallback), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    EXPECT_TRUE(updateUntil(system, [&] { return !Sarnel::isValidHandle(instance); }));
    ASSERT_EQ(system->release(), ZEVO_OK);

    std::lock_guard<std::mutex> hold(sLock);
    for (const char* name : { "Zevo Sarnel ban", "Zevo Sarnel sam", "Zevo Sarnel upd" })
        EXPECT_EQ(sThreads.count(name), 1u) << "no callback ran on " << name << "…";
    for (const auto& thread : sThreads) {
        EXPECT_GE(thread.second.size, PromisedStack) << thread.first;
        EXPECT_GE(thread.second.guard, PromisedGuard) << thread.first;
    }
}

} // namespace
