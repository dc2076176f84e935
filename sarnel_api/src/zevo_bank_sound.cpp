/*
 * Turns one sub-sound of a bank into the arguments of `System::createSound`. `prepareSoundLoad`
 * looks up where the sample data lies in the bank, then chooses where its bytes come from: the
 * batch's shared file, a path, a memory buffer or the game's own callbacks. For a shared file it
 * passes the four `sharedFile` callbacks, which receive the `File` as user data and keep a small
 * handle for each open.
 */
#include "zevo_bank_sound.h"

#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

namespace {

struct SharedFileHandle
{
    File* file;
    int64_t current;
    int64_t requested;
};

unsigned long long sSeeks = 0;

} // namespace

// Opens nothing itself: `userData` is the already open file. The handle starts with `current` at
// -1, which no requested position can equal, so its first read always seeks.
ZEVO_RESULT sharedFileOpen(const char*, unsigned int* size, void** handle, void* userData)
{
    File* file = static_cast<File*>(userData);
    SharedFileHandle* shared = static_cast<SharedFileHandle*>(ZEVO_Memory_Alloc(sizeof(SharedFileHandle)));
    if (!shared) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    *shared = SharedFileHandle { file, -1, 0 };
    int length = 0;
    file->getSize(&length);
    *size = (unsigned int)length;
    *handle = shared;
    return ZEVO_OK;
}

// Frees the handle alone; the file belongs to the batch and stays open for its other sounds.
ZEVO_RESULT sharedFileClose(void* handle, void*)
{
    ZEVO_Memory_Free(handle);
    return ZEVO_OK;
}

ZEVO_RESULT sharedFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    SharedFileHandle* shared = static_cast<SharedFileHandle*>(handle);
    *read = 0;
    if (shared->requested != shared->current) {
        ZEVO_CHECK_RESULT(shared->file->seek((int)shared->requested, 0));
        __atomic_add_fetch(&sSeeks, 1, __ATOMIC_RELAXED);
        shared->current = shared->requested;
    }
    unsigned int got = 0;
    ZEVO_RESULT result = shared->file->read(buffer, 1, size, &got);
    *read = got;
    // Both positions advance by what was delivered, even when the read reports an error: asked for
    // 4096 bytes and given 1000, they go up by 1000.
    shared->current += got;
    shared->requested += got;
    return result;
}

// Only notes the position and so cannot fail; the file is not touched before the next read.
ZEVO_RESULT sharedFileSeek(void* handle, unsigned int position, void*)
{
    static_cast<SharedFileHandle*>(handle)->requested = position;
    return ZEVO_OK;
}

unsigned long long sharedFileSeekCount() { return __atomic_load_n(&sSeeks, __ATOMIC_RELAXED); }

ZEVO_RESULT RuntimeBankModel::prepareSoundLoad(File* sharedFile, unsigned int mode, int bankIndex, int subsoundIndex,
                                               SoundLoadRequest* request)
{
    if (bankIndex < 0 || bankIndex >= mSoundBankOffsets.count()) {
        ZEVO_ASSERT_FAILED("bankIndex < mSoundBankOffsets.count()");
        return ZEVO_ERR_INTERNAL;
    }
    const SampleDataLocation& location = mSoundBankOffsets[bankIndex];
    memset(request, 0, sizeof(*request));
    request->name = "";
    request->mode = mode;
    request->inclusion = subsoundIndex;
    ZEVO_CREATESOUNDEXINFO& info = request->exinfo;
    info.cbsize = (int)sizeof(info);
    info.suggestedsoundtype = ZEVO_SOUND_TYPE_VQZ;
    // The list is the request's own `inclusion` field, so a copy of the request would still point
    // into the one it was copied from.
    info.inclusionlist = &request->inclusion;
    info.inclusionlistnum = 1;
    info.numsubsounds = 1;
    info.fileoffset = location.offset;
    info.length = location.size;
    // There may be fewer GUIDs than sample banks; without one, `containerref` keeps the null that
    // `memset` gave it.
    if (bankIndex < mSoundBankGuids.count())
        info.containerref = &mSoundBankGuids[bankIndex];
    // A shared file takes precedence over the bank's own source, whatever its kind, and leaves the
    // name empty.
    if (sharedFile) {
        info.fileuserdata = sharedFile;
        info.useropen = (void*)sharedFileOpen;
        info.userclose = (void*)sharedFileClose;
        info.userread = (void*)sharedFileRead;
        info.userseek = (void*)sharedFileSeek;
        return ZEVO_OK;
    }
    switch (mBankSource.location) {
    case BankSource::File:
        request->name = mBankSource.file.path;
        return ZEVO_OK;
    case BankSource::Memory:
    case BankSource::MemoryPoint:
        if (!mBankSource.memory.buffer) {
            ZEVO_ASSERT_FAILED("bankSource->memory.buffer");
            return ZEVO_ERR_INTERNAL;
        }
        // Must come before the range check, whose casts to unsigned would turn a negative length
        // into a huge one.
        if (mBankSource.memory.length <= 0) {
            ZEVO_ASSERT_FAILED("bankSource->memory.length > 0");
            return ZEVO_ERR_INTERNAL;
        }
        // Subtracts instead of adding offset and size, since their 32-bit sum could wrap round and
        // pass. With a length of 1000, offset 900 and size 200, only 100 bytes are left, so the
        // load is refused; an offset above 1000 already fails the first test, which also keeps the
        // subtraction from going below zero.
        if (location.offset > (unsigned int)mBankSource.memory.length
            || location.size > (unsigned int)mBankSource.memory.length - location.offset) {
            ZEVO_ASSERT_FAILED(
                "info->exinfo.fileoffset + info->exinfo.length <= (unsigned int)bankSource->memory.length");
            return ZEVO_ERR_FILE_BAD;
        }
        // For a buffer the name carries its address, not a path; the memory flag added to the mode
        // marks it as such.
        request->name = (const char*)mBankSource.memory.buffer;
        request->mode |= (mode & ZEVO_CREATESAMPLE) ? ZEVO_OPENMEMORY : ZEVO_OPENMEMORY_POINT;
        return ZEVO_OK;
    case BankSource::Custom:
        info.fileuserdata = mBankSource.custom.userData;
        info.useropen = (void*)mBankSource.custom.open;
        info.userclose = (void*)mBankSource.custom.close;
        info.userread = (void*)mBankSource.custom.read;
        info.userseek = (void*)mBankSource.custom.seek;
        return ZEVO_OK;
    default:
        ZEVO_ASSERT_FAILED("bankSource->location == BankSource::Custom");
        return ZEVO_ERR_INTERNAL;
    }
}

ZEVO_RESULT RuntimeBankModel::createSound(System* system, File* sharedFile, unsigned int mode, int bankIndex,
                                          int subsoundIndex, Sound** sound)
{
    // On the stack, so the inclusion entry that `exinfo` points to lasts only until this method
    // returns.
    SoundLoadRequest request;
    ZEVO_CHECK_RESULT(prepareSoundLoad(sharedFile, mode, bankIndex, subsoundIndex, &request));
    return ZEVO_TRACE(system->createSound(request.name, request.mode, &request.exinfo, sound));
}

} // namespace Zevo
