// Bank files: whatever bytes come are opened as a memory file, checked against the version window, read as a
// project list, entered into the factories of a model side and released again. Pool memory left behind is a
// finding as much as a crash.
#include "bank_load_entry.h"
#include "zevo_globals.h"
#include "zevo_manager_models.h"
#include "zevo_memory.h"
#include "zevo_playbacksystem.h"

#include <stdlib.h>

namespace {

Zevo::ManagerModels* models()
{
    static Zevo::PlaybackSystem playback;
    static Zevo::ManagerModels* instance = [] {
        Zevo::ManagerModels* m = new Zevo::ManagerModels();
        if (m->init(nullptr, &playback) != ZEVO_OK)
            abort();
        return m;
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::ManagerModels* m = models();
    m->trimRepositories();
    unsigned int start = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    BankTest::loadBankBytes(data, size, m);
    m->trimRepositories();
    if (Zevo::gGlobals->mMemPool->getCurrentAlloced() != start)
        abort();
    return 0;
}
