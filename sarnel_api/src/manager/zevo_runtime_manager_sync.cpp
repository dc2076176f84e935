// The manager as the synchronisation partner of its live-update link.
#include "zevo_runtime_manager.h"

#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

namespace Zevo {

namespace {

/// The record of one bank: its id, stored hash, file version and export flags.
BankHashRecord recordOf(RuntimeBankModel* bank)
{
    BankHashRecord record = {};
    record.bankId = bank->id();
    record.hash = bank->mHash;
    record.fileVersion = (uint32_t)bank->mFileVersion;
    record.exportFlags = bank->mExportFlags;
    return record;
}

void logName(const char* function) { debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, function, "\n"); }

} // namespace

// Sends the records of the banks in the repository as one array. It works in two locked passes,
// one to count and one to fill, so that the allocation between them happens outside the repository
// lock.
ZEVO_RESULT Manager::sendConnectTimeHash()
{
    logName("Manager::sendConnectTimeHash");
    Repository<RuntimeBankModel>& banks = mModels->repository<RuntimeBankModel>();
    ZEVO_OS_CriticalSection_Enter(mModels->mRepositoryLock);
    const int count = banks.count();
    ZEVO_OS_CriticalSection_Leave(mModels->mRepositoryLock);
    BankHashRecord* records = nullptr;
    // With no banks the array stays null, and the message is still sent with a count of 0.
    if (count > 0) {
        records = (BankHashRecord*)ZEVO_Memory_Calloc(sizeof(BankHashRecord) * (size_t)count);
        if (!records) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        ZEVO_OS_CriticalSection_Enter(mModels->mRepositoryLock);
        int i = 0;
        banks.forEach([&](RuntimeBankModel* bank) {
            // The repository may have grown since it was counted; the test keeps the writes inside
            // the array that was allocated.
            if (i < count)
                records[i++] = recordOf(bank);
        });
        ZEVO_OS_CriticalSection_Leave(mModels->mRepositoryLock);
    }
    // The result is kept instead of returned at once, because the records must be freed on failure
    // too.
    const ZEVO_RESULT result = mLiveUpdate->sendConnectTimeHash(records, count);
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    if (records)
        ZEVO_Memory_Free(records);
    return result;
}

ZEVO_RESULT Manager::sendLoadTimeHash(RuntimeBankModel* bank)
{
    logName("Manager::sendLoadTimeHash");
    if (!ZEVO_ASSERT(bank))
        return ZEVO_ERR_INVALID_PARAM;
    // The record lives on this stack frame, so its address is good only for the duration of the
    // send.
    const BankHashRecord record = recordOf(bank);
    ZEVO_CHECK_RESULT(mLiveUpdate->sendLoadTimeHash(&record));
    return ZEVO_OK;
}

// Reads nothing from the hash it is given and answers at once that the sync is finished.
ZEVO_RESULT Manager::blindlyAcceptLegacyModelHash(const void*)
{
    logName("Manager::blindlyAcceptLegacyModelHash");
    ZEVO_CHECK_RESULT(mLiveUpdate->sendSyncFinished());
    return ZEVO_OK;
}

// The partner's records are not inspected; the reply that ends the sync goes out whatever they
// hold.
ZEVO_RESULT Manager::compareConnectTimeHash(const BankHashRecord*, int)
{
    logName("Manager::compareConnectTimeHash");
    ZEVO_CHECK_RESULT(mLiveUpdate->sendSyncFinished());
    return ZEVO_OK;
}

// Accepts the record without a reply, unlike the connect-time case, which answers with
// sendSyncFinished.
ZEVO_RESULT Manager::compareLoadTimeHash(const BankHashRecord*)
{
    logName("Manager::compareLoadTimeHash");
    return ZEVO_OK;
}

ZEVO_RESULT Manager::finishSync()
{
    logName("Manager::finishSync");
    return ZEVO_OK;
}

} // namespace Zevo
