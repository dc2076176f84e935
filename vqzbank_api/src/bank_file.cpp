#include "bank_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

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

VQZBANK_RESULT BankMemoryFile::write(std::vector<uint8_t>& bytes)
{
    *mBlock = std::move(bytes);
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
