#include "bank_file.h"

#include <stdio.h>

namespace VqzBank {

VQZBANK_RESULT BankDiskFile::write(std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(mPath.c_str(), "wb");
    if (!f)
        return VQZBANK_RESULT_OS_FILE_ERROR;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !ok)
        return VQZBANK_RESULT_OS_FILE_ERROR;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankMemoryFile::write(std::vector<uint8_t>& bytes)
{
    *mBlock = std::move(bytes);
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
