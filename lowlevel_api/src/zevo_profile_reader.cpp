// The profiler transport's reader thread: it waits on the clients' sockets and reads what arrives into their
// inboxes, from which the owner's update takes it.
#include "zevo_profile.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_thread.h"

#include <mutex>
#include <new>

namespace Zevo {

namespace {

/// How long one wait on the sockets lasts at most: a client added meanwhile is waited on from the next one,
/// and stopping waits for the one under way.
const int WAIT_MS = 10;
/// The wait while an inbox is full: the update that takes from it makes room for the next read.
const int FULL_WAIT_MS = 2;
const unsigned int STACK_SIZE = 64 * 1024;

} // namespace

struct ProfileReader::State
{
    struct Entry
    {
        ProfileClient* client;
        ZEVO_OS_SOCKET socket;
        /// Which addition this entry is, so that a wait begun for a removed client reads nothing of a new
        /// one.
        uint32_t serial;
    };

    /// One pass of the thread: wait for the sockets that have room, then read those that are ready.
    void pass();
    /// Reads what `entry`'s socket has into its inbox, as much as the inbox takes. Under `lock`.
    static void readInto(const Entry& entry);

    Thread thread;
    /// Guards the entries; held while a socket is read, so that remove() returns only once no read is under
    /// way.
    std::mutex lock;
    Entry entries[ZEVO_OS_NET_MAX_WAIT_SOCKETS] = {};
    int count = 0;
    uint32_t nextSerial = 1;
};

void ProfileReader::State::readInto(const Entry& entry)
{
    ProfileInbox& inbox = entry.client->mInbox;
    const uint32_t written = inbox.written.load(std::memory_order_relaxed);
    const uint32_t fill = written - inbox.taken.load(std::memory_order_acquire);
    const uint32_t offset = written % ZEVO_PROFILE_INBOX_SIZE;
    uint32_t room = ZEVO_PROFILE_INBOX_SIZE - fill;
    if (room > ZEVO_PROFILE_INBOX_SIZE - offset)
        room = ZEVO_PROFILE_INBOX_SIZE - offset;
    if (room == 0)
        return;
    unsigned int got = 0;
    ZEVO_RESULT result = ZEVO_OS_Net_Read(entry.socket, inbox.data + offset, room, &got);
    inbox.written.store(written + got, std::memory_order_release);
    if (result != ZEVO_OK && result != ZEVO_ERR_NET_WOULD_BLOCK)
        inbox.closed.store(true, std::memory_order_release);
}

void ProfileReader::State::pass()
{
    ZEVO_OS_SOCKET sockets[ZEVO_OS_NET_MAX_WAIT_SOCKETS];
    Entry waited[ZEVO_OS_NET_MAX_WAIT_SOCKETS];
    bool readable[ZEVO_OS_NET_MAX_WAIT_SOCKETS];
    int waiting = 0;
    bool full = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < count; i++) {
            const ProfileInbox& inbox = entries[i].client->mInbox;
            if (inbox.closed.load(std::memory_order_relaxed))
                continue;
            const uint32_t fill
                = inbox.written.load(std::memory_order_relaxed) - inbox.taken.load(std::memory_order_acquire);
            if (fill >= ZEVO_PROFILE_INBOX_SIZE) {
                full = true;
                continue;
            }
            waited[waiting] = entries[i];
            sockets[waiting++] = entries[i].socket;
        }
    }
    ZEVO_RESULT result = ZEVO_OS_Net_WaitReadable(sockets, waiting, full ? FULL_WAIT_MS : WAIT_MS, readable);
    if (result != ZEVO_OK)
        return;
    std::lock_guard<std::mutex> guard(lock);
    for (int w = 0; w < waiting; w++) {
        if (!readable[w])
            continue;
        for (int i = 0; i < count; i++) {
            if (entries[i].serial == waited[w].serial) {
                readInto(entries[i]);
                break;
            }
        }
    }
}

ZEVO_RESULT ProfileReader::create(ProfileReader** out)
{
    *out = nullptr;
    void* stateMemory = ZEVO_Memory_Alloc(sizeof(State));
    void* readerMemory = stateMemory ? ZEVO_Memory_Alloc(sizeof(ProfileReader)) : nullptr;
    if (!readerMemory) {
        if (stateMemory)
            ZEVO_Memory_Free(stateMemory);
        return ZEVO_ERR_MEMORY;
    }
    State* state = new (stateMemory) State();
    ZEVO_RESULT result = state->thread.initThread(
        "Zevo profiler reader", [](void* data) { ((State*)data)->pass(); }, state, 0,
        ZEVO_THREAD_PRIORITY_NORMAL, STACK_SIZE, false, 0, nullptr, true);
    if (result != ZEVO_OK) {
        state->~State();
        ZEVO_Memory_Free(stateMemory);
        ZEVO_Memory_Free(readerMemory);
        return ZEVO_TRACE(result);
    }
    *out = new (readerMemory) ProfileReader(state);
    return ZEVO_OK;
}

void ProfileReader::release()
{
    ZEVO_RESULT result = mState->thread.closeThread();
    if (result != ZEVO_OK)
        traceResult(result, "zevo_profile", __LINE__);
    mState->~State();
    ZEVO_Memory_Free(mState);
    this->~ProfileReader();
    ZEVO_Memory_Free(this);
}

ZEVO_RESULT ProfileReader::add(ProfileClient* client)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    if (mState->count >= ZEVO_OS_NET_MAX_WAIT_SOCKETS)
        return ZEVO_ERR_NET_SOCKET;
    State::Entry& entry = mState->entries[mState->count++];
    entry.client = client;
    entry.socket = client->mSocket;
    entry.serial = mState->nextSerial++;
    return ZEVO_OK;
}

void ProfileReader::remove(ProfileClient* client)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    for (int i = 0; i < mState->count; i++) {
        if (mState->entries[i].client == client) {
            mState->entries[i] = mState->entries[--mState->count];
            return;
        }
    }
}

} // namespace Zevo
