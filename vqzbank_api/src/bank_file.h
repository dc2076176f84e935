// Where a build's container goes: a file on disk, or the library's memory block.
#pragma once

#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <stdint.h>
#include <stdio.h>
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

/// A container file; any failure to create or write it is VQZBANK_RESULT_OS_FILE_ERROR. As a sink it is
/// created at its first byte and written as the bytes come.
class BankDiskFile : public BankFile, public BankByteSink
{
public:
    explicit BankDiskFile(const char* path)
        : mPath(path)
    {
    }
    ~BankDiskFile() override;
    VQZBANK_RESULT write(std::vector<uint8_t>& bytes) override;
    bool append(const uint8_t* bytes, size_t count) override;
    /// Closes what the sink wrote; unless `keep`, or when it cannot be written whole, it is removed.
    VQZBANK_RESULT finish(bool keep);
    /// After a failed write: the file and the system's reason.
    const std::string& error() const { return mError; }

private:
    bool fail(const char* what, int error);

    std::string mPath;
    std::string mError;
    FILE* mFile = nullptr;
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
