/*
 * Hands progress records from the posting threads to the caller through a locked queue. post
 * allocates a record, fetch moves it from the queue to the lent set, and release frees it.
 */
#include "bank_log_manager.h"

#include <stdio.h>
#include <string.h>

namespace VqzBank {

void BankLogManager::post(int subSound, int worker, int stage, int code, const char* text)
{
    if (!mEnabled)
        return;
    Record* r = new Record();
    r->item.subSound = subSound;
    r->item.worker = worker;
    r->item.stage = stage;
    r->item.detail = nullptr;
    if (stage == VQZBANK_STAGE_FAILED || stage == VQZBANK_STAGE_WARNING) {
        r->message.code = code;
        // Text that is too long is cut to the buffer; null text is replaced by the result's own.
        snprintf(r->message.text, sizeof(r->message.text), "%s", text ? text : VQZBank_ResultText(code));
        // Points into the same record, so it is valid just as long as the item.
        r->item.detail = &r->message;
    }
    std::lock_guard<std::mutex> guard(mLock);
    mQueue.push_back(r);
}

VQZBANK_RESULT BankLogManager::fetch(const VQZBANK_PROGRESSITEM** item)
{
    std::lock_guard<std::mutex> guard(mLock);
    *item = nullptr;
    // An empty queue is no error: the caller gets OK and a null item.
    if (mQueue.empty())
        return VQZBANK_RESULT_OK;
    Record* r = mQueue.front();
    mQueue.pop_front();
    mLent.insert(&r->item);
    *item = &r->item;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankLogManager::release(const VQZBANK_PROGRESSITEM* item)
{
    std::lock_guard<std::mutex> guard(mLock);
    auto it = mLent.find(item);
    // An unknown or already released item is ignored, which prevents a double free.
    if (it == mLent.end())
        return VQZBANK_RESULT_OK;
    mLent.erase(it);
    // The item is the record's first member.
    delete reinterpret_cast<const Record*>(item);
    return VQZBANK_RESULT_OK;
}

void BankLogManager::clear()
{
    std::lock_guard<std::mutex> guard(mLock);
    for (Record* r : mQueue)
        delete r;
    // Items the caller still holds become invalid here.
    for (const VQZBANK_PROGRESSITEM* item : mLent)
        delete reinterpret_cast<const Record*>(item);
    mQueue.clear();
    mLent.clear();
}

} // namespace VqzBank
