/*
 * Copies, frees and opens the place a bank's bytes come from, each step chosen by the location tag
 * that says which union member is valid. All four kinds of source end up as an engine file opened
 * through the same call, and that file goes back through closeBankSourceFile, which both closes
 * and frees it.
 */
#include "zevo_banksource.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_sound_types.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

// Copies the whole union first, then replaces only the path; memory and custom pointers stay
// shared with `source`. What `target` held before is overwritten without being freed.
ZEVO_RESULT copyBankSource(BankSource* target, const BankSource& source)
{
    *target = source;
    if (source.location == BankSource::File && source.file.path) {
        // Counts the terminating zero so that memcpy brings it along: "a.bank" takes 7 bytes.
        size_t length = strlen(source.file.path) + 1;
        char* copy = static_cast<char*>(ZEVO_Memory_Alloc(length));
        if (!copy) {
            // The assignment above left the source's own path here; clearing it keeps a later
            // release from freeing a string this copy does not own.
            target->file.path = nullptr;
            ZEVO_ASSERT_FAILED("mBankSource.file.path");
            return ZEVO_ERR_MEMORY;
        }
        memcpy(copy, source.file.path, length);
        target->file.path = copy;
    }
    return ZEVO_OK;
}

// Pointers are nulled after freeing, so a second call does nothing. A MemoryPoint block falls to
// the default case and stays with the caller.
void releaseBankSource(BankSource* source)
{
    switch (source->location) {
    case BankSource::File:
        if (source->file.path)
            ZEVO_Memory_Free(source->file.path);
        source->file.path = nullptr;
        break;
    case BankSource::Memory:
        if (source->memory.buffer)
            gGlobals->mMemPool->freeAligned(source->memory.buffer, ZEVO_SRC, __LINE__);
        source->memory.buffer = nullptr;
        break;
    case BankSource::Custom:
        if (source->custom.userDataLength > 0 && source->custom.userData)
            ZEVO_Memory_Free(source->custom.userData);
        source->custom.userData = nullptr;
        break;
    default:
        break;
    }
}

ZEVO_RESULT openBankSourceFile(const BankSource& source, System* system, File** out)
{
    SystemI* engine = nullptr;
    ZEVO_CHECK_RESULT(SystemI::validate(system, &engine, nullptr));
    File* file = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    const char* name = "";
    int length = 0;
    switch (source.location) {
    case BankSource::File:
        name = source.file.path ? source.file.path : "";
        result = SystemI::createDiskFile(engine, name, nullptr, &file, nullptr);
        break;
    case BankSource::Memory:
    case BankSource::MemoryPoint:
        // For memory, the name argument carries the block's address instead of a string and needs
        // the length; for paths and callbacks the length stays 0.
        name = (const char*)source.memory.buffer;
        length = source.memory.length;
        result = SystemI::createMemoryFile(engine, &file);
        break;
    case BankSource::Custom: {
        ZEVO_CREATESOUNDEXINFO info;
        memset(&info, 0, sizeof(info));
        info.cbsize = (int)sizeof(info);
        info.useropen = (void*)source.custom.open;
        info.userclose = (void*)source.custom.close;
        info.userread = (void*)source.custom.read;
        info.userseek = (void*)source.custom.seek;
        info.fileuserdata = source.custom.userData;
        result = SystemI::createDiskFile(engine, "", &info, &file, nullptr);
        break;
    }
    default:
        return ZEVO_ERR_INTERNAL;
    }
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    result = file->open(name, length, 0, nullptr);
    if (result != ZEVO_OK) {
        if (source.location == BankSource::File)
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "RuntimeBankModel::openFile", "Failed to open file '%s'\n",
                     name);
        // The file object exists even though opening it failed, so it is freed here; `out` is
        // written only on success.
        ZEVO_DELETE(file);
        return ZEVO_TRACE(result);
    }
    *out = file;
    return ZEVO_OK;
}

void closeBankSourceFile(File* file)
{
    if (!file)
        return;
    file->close();
    ZEVO_DELETE(file);
}

} // namespace Zevo
