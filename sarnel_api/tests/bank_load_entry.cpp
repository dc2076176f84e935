/*
 * Takes raw bytes through opening, version check, project read, model creation and release,
 * skipping the later steps after a failure but still undoing what was set up.
 */
#include "bank_load_entry.h"

#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_file.h"

namespace BankTest {

using namespace Zevo;

ZEVO_RESULT loadBankBytes(const uint8_t* data, size_t size, ManagerModels* models)
{
    // Gives the memory file a real address when `size` is 0, as `data` may then be null.
    static const uint8_t empty = 0;
    MemoryFile file;
    file.init(nullptr, 0, 0);
    ZEVO_RESULT result = file.open((const char*)(size ? data : &empty), (int)size, 0, nullptr);
    if (result != ZEVO_OK)
        return result;
    ChunkFileReader reader(&file);
    RIFF::ReadStream stream(&reader);
    result = stream.open(FORMID_QRX);
    if (result == ZEVO_OK && (stream.fileVersion() < RIFF::OLDEST_FILEVERSION ||
                              stream.compatVersion() > RIFF::CURRENT_FILEVERSION))
        result = ZEVO_ERR_FILE_VERSION;
    if (result == ZEVO_OK) {
        RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, models);
        if (!bank) {
            result = ZEVO_ERR_MEMORY;
        } else {
            result = serializeProject(&stream, bank);
            if (result == ZEVO_OK)
                result = bank->createModels();
            // Runs even after a failed read or creation, which may have entered some models
            // already. Its own result counts only when all before it succeeded.
            ZEVO_RESULT released = bank->releaseModels();
            if (result == ZEVO_OK)
                result = released;
            destroyModel(bank);
        }
    }
    stream.close();
    file.close();
    return result;
}

} // namespace BankTest
