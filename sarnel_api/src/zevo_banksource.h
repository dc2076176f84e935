// Where the bytes of a bank file come from: a path, a whole file in memory (copied or pointed at), or the
// caller's file callbacks. A bank keeps its source for its whole life, because its sample data is read
// from the same place later.
#pragma once

#include "zevo_common.h"
#include "zevo_file_types.h"

namespace Zevo {

class File;
class System;

/// The caller's file callbacks and user data of a custom source.
struct BankSourceCustomInfo
{
    int size;
    void* userData;
    int userDataLength;
    ZEVO_FILE_OPEN_CALLBACK open;
    ZEVO_FILE_CLOSE_CALLBACK close;
    ZEVO_FILE_READ_CALLBACK read;
    ZEVO_FILE_SEEK_CALLBACK seek;
};

struct BankSourceFile
{
    char* path;
};

/// A whole bank file in memory: copied into a 32-byte aligned pool block, or the caller's block in place.
struct BankSourceMemory
{
    void* buffer;
    int32_t length;
};

struct BankSource
{
    enum Location : int32_t { File = 0, Memory = 1, MemoryPoint = 2, Custom = 3 };

    int32_t location;
    union {
        BankSourceFile file;
        BankSourceMemory memory;
        BankSourceCustomInfo custom;
    };
};

/// Copies `source` into `target`; a path is duplicated into pool memory (38 when that fails).
ZEVO_RESULT copyBankSource(BankSource* target, const BankSource& source);
/// Frees what a bank owns of its source: the path copy, a copied memory block (32-byte aligned), a copy of
/// the custom user data.
void releaseBankSource(BankSource* source);
/// Opens the whole bank file of `source` as an engine file on `system`; the caller closes and frees it.
ZEVO_RESULT openBankSourceFile(const BankSource& source, System* system, File** out);
/// Closes and frees a file from openBankSourceFile.
void closeBankSourceFile(File* file);

} // namespace Zevo
