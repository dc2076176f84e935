// Where a build's container goes: a file on disk, or the library's memory block.
#pragma once

#include "vqzbank.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace VqzBank {

class BankFile
{
public:
    virtual ~BankFile() = default;
    /// Writes the whole container.
    virtual VQZBANK_RESULT write(std::vector<uint8_t>& bytes) = 0;
};

/// A container file; any failure to create or write it is VQZBANK_RESULT_OS_FILE_ERROR.
class BankDiskFile : public BankFile
{
public:
    explicit BankDiskFile(const char* path)
        : mPath(path)
    {
    }
    VQZBANK_RESULT write(std::vector<uint8_t>& bytes) override;
    /// After a failed write: the file and the system's reason.
    const std::string& error() const { return mError; }

private:
    std::string mPath;
    std::string mError;
};

/// The block the caller reads a container built in memory from; it takes the bytes over.
class BankMemoryFile : public BankFile
{
public:
    explicit BankMemoryFile(std::vector<uint8_t>* block)
        : mBlock(block)
    {
    }
    VQZBANK_RESULT write(std::vector<uint8_t>& bytes) override;

private:
    std::vector<uint8_t>* mBlock;
};

} // namespace VqzBank
