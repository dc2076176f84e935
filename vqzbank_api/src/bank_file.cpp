/*
 * Stores a finished container on disk or in a memory block. A disk file is written whole by write,
 * or in pieces by append calls closed by finish. The first failure while appending is kept in
 * mError; later appends are refused and finish reports it.
 */
#include "bank_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace VqzBank {

VQZBANK_RESULT BankDiskFile::write(std::vector<uint8_t>& bytes)
{
    mError.clear();
    FILE* f = fopen(mPath.c_str(), "wb");
    if (!f) {
        mError = "Failed to create \"" + mPath + "\": " + strerror(errno);
        return VQZBANK_RESULT_OS_FILE_ERROR;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved before fclose, which may change errno. fclose can fail by itself when buffered bytes
    // do not reach the disk.
    int failure = ok ? 0 : errno;
    if (fclose(f) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        mError = "Failed to write \"" + mPath + "\": " + strerror(failure != 0 ? failure : EIO);
        return VQZBANK_RESULT_OS_FILE_ERROR;
    }
    return VQZBANK_RESULT_OK;
}

// Removes a sink file that was never finished; after finish the handle is null and nothing
// happens.
BankDiskFile::~BankDiskFile() { finish(false); }

bool BankDiskFile::fail(const char* what, int error)
{
    // Keeps the first reason, as later failures usually follow from it.
    if (mError.empty())
        mError = std::string(what) + " \"" + mPath + "\": " + strerror(error != 0 ? error : EIO);
    return false;
}

bool BankDiskFile::append(const uint8_t* bytes, size_t count)
{
    if (!mError.empty())
        return false;
    if (!mFile) {
        mFile = fopen(mPath.c_str(), "wb");
        if (!mFile)
            return fail("Failed to create", errno);
    }
    if (fwrite(bytes, 1, count, mFile) != count)
        return fail("Failed to write", errno);
    return true;
}

VQZBANK_RESULT BankDiskFile::finish(bool keep)
{
    if (mFile) {
        // Only a file of its own is removed (not a device such as /dev/null written to).
        struct stat st;
        // Asked before fclose, while the descriptor is still open.
        const bool regular = fstat(fileno(mFile), &st) == 0 && S_ISREG(st.st_mode);
        if (fclose(mFile) != 0)
            fail("Failed to write", errno);
        mFile = nullptr;
        if ((!keep || !mError.empty()) && regular)
            remove(mPath.c_str());
    }
    return mError.empty() ? VQZBANK_RESULT_OK : VQZBANK_RESULT_OS_FILE_ERROR;
}

VQZBANK_RESULT BankMemoryFile::write(std::vector<uint8_t>& bytes)
{
    *mBlock = std::move(bytes);
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
