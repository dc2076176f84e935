// Bank files through a game runtime's own bank loader: whatever bytes come are queued as a memory bank,
// read, registered, linked and fixed up in the update (without loader threads, so every run is the same),
// then unloaded, twice. The load must end in the loaded or the error state, and the second round must give
// back every byte of pool memory it took once the runtime has settled: what a damaged file leaves behind is a
// finding as much as a crash. A third round loads the bytes beside a master bank, as a game loads its banks,
// and unloads both: whatever the bytes claim to hold, the master bank must unload cleanly after them.
#include "manager_bank_support.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_runtime_manager.h"
#include "zevo_serialization.h"
#include "zevo_shadow_bank.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

Zevo::Manager* manager()
{
    static Zevo::Manager* instance = [] {
        Zevo::Manager* m = nullptr;
        if (Zevo::Manager::create(false, &m) != ZEVO_OK
            || m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS, 0, nullptr)
                != ZEVO_OK)
            abort();
        return m;
    }();
    return instance;
}

} // namespace

namespace {

/// Queues the bytes as a memory bank, settles the load and checks its end state.
Zevo::ShadowBank* load(Zevo::Manager* m, const uint8_t* data, size_t size)
{
    // A memory bank hands the runtime a 32-byte aligned pool copy, which the bank frees when it goes.
    Zevo::BankSource source;
    source.location = Zevo::BankSource::Memory;
    source.memory.buffer = Zevo::gGlobals->mMemPool->allocAligned(size + 1, 32, ZEVO_SRC, __LINE__, 0, false);
    source.memory.length = (int)size;
    if (!source.memory.buffer)
        abort();
    if (size)
        memcpy(source.memory.buffer, data, size);
    static uint32_t handle = 0;
    Zevo::ShadowBank* shadow = BankTest::queueBank(m, source, ++handle);
    if (!shadow || !BankTest::settleBankLoads(m))
        abort();
    if (shadow->mLoadingState != Zevo::ShadowBank::Loaded && shadow->mLoadingState != Zevo::ShadowBank::Error)
        abort();
    if (shadow->mLoadingState == Zevo::ShadowBank::Error && shadow->mLoadResult == ZEVO_OK)
        abort();
    return shadow;
}

void unload(Zevo::Manager* m, Zevo::ShadowBank* shadow)
{
    if (m->unloadBank(shadow->mBank) != ZEVO_OK || !BankTest::settleBankLoads(m))
        abort();
}

void loadAndUnload(Zevo::Manager* m, const uint8_t* data, size_t size) { unload(m, load(m, data, size)); }

/// A bank of its own id that holds the mixer's master bus alone, as a game's master bank does.
const std::vector<uint8_t>& masterBank()
{
    static const std::vector<uint8_t> bytes = [] {
        const ZEVO_GUID bankId = { 0x4D415354u, 0x4552u, 0x4241u, { 0x4E, 0x4B, 0, 0, 0, 0, 0, 1 } };
        const ZEVO_GUID busId = { 0x4D415354u, 0x4552u, 0x4255u, { 0x53, 0, 0, 0, 0, 0, 0, 1 } };
        Zevo::RuntimeBankModel* bank =
            Zevo::allocModel<Zevo::RuntimeBankModel>(ZEVO_SRC, __LINE__, (Zevo::ManagerModels*)nullptr);
        Zevo::MasterBusModel* bus = Zevo::allocModel<Zevo::MasterBusModel>(ZEVO_SRC, __LINE__, busId, true);
        if (!bank || !bus || bank->mModels[Zevo::ModelType_MasterBus].add(bus) != ZEVO_OK)
            abort();
        bank->mID = bankId;
        bank->mExportFlags = 2;
        bus->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
        Zevo::MemorySerializer out;
        Zevo::RIFF::WriteStream stream(&out);
        if (stream.open(Zevo::FORMID_QRX, 88) != ZEVO_OK || Zevo::serializeProject(&stream, bank) != ZEVO_OK
            || stream.close() != ZEVO_OK)
            abort();
        Zevo::destroyModel(bus);
        Zevo::destroyModel(bank);
        return std::vector<uint8_t>(out.data(), out.data() + out.size());
    }();
    return bytes;
}

/// Loads the master bank, then the bytes, and unloads the bytes' bank, then the master bank: nothing that the
/// bytes brought may keep the master bank from going, nor be given back twice.
void loadBesideMasterBank(Zevo::Manager* m, const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& master = masterBank();
    Zevo::ShadowBank* masterShadow = load(m, master.data(), master.size());
    if (masterShadow->mLoadingState != Zevo::ShadowBank::Loaded)
        abort();
    unload(m, load(m, data, size));
    unload(m, masterShadow);
    if (m->models().repository<Zevo::RuntimeBankModel>().count() != 0 || m->models().mGlobalMasterBus)
        abort();
}

/// Updates the runtime until its pool stops changing. A bus still sounding when its bank goes is kept until its
/// head unit falls idle, which takes some mixes: its memory comes back then, not within the unload.
unsigned int settledPool(Zevo::Manager* m)
{
    const int kQuietUpdates = 8;
    const int kMostUpdates = 512;
    unsigned int now = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    for (int quiet = 0, i = 0; quiet < kQuietUpdates && i < kMostUpdates; i++) {
        if (m->update() != ZEVO_OK)
            abort();
        const unsigned int after = Zevo::gGlobals->mMemPool->getCurrentAlloced();
        quiet = after == now ? quiet + 1 : 0;
        now = after;
    }
    return now;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::Manager* m = manager();
    // The runtime's model repositories keep the capacity the largest bank so far made them grow to, so the
    // first round may end above where it began; a second round of the same bytes must end where the first did.
    loadAndUnload(m, data, size);
    const unsigned int settled = settledPool(m);
    loadAndUnload(m, data, size);
    if (settledPool(m) != settled)
        abort();
    loadBesideMasterBank(m, data, size);
    settledPool(m);
    return 0;
}
