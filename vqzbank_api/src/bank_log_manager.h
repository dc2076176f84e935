// Progress records: a queue of stage records that workers and the building thread post and the caller fetches.
#pragma once

#include "vqzbank.h"

#include <deque>
#include <mutex>
#include <set>

namespace VqzBank {

class BankLogManager
{
public:
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool enabled() const { return mEnabled; }
    /// Queues a record (when records are on); a message comes with stages 6 and 7.
    void post(int subSound, int worker, int stage, int code = 0, const char* text = nullptr);
    VQZBANK_RESULT fetch(const VQZBANK_PROGRESSITEM** item);
    VQZBANK_RESULT release(const VQZBANK_PROGRESSITEM* item);
    /// Frees every record, queued or handed out.
    void clear();

private:
    struct Record
    {
        VQZBANK_PROGRESSITEM item;
        VQZBANK_STAGE_MESSAGE message;
    };
    bool mEnabled = false;
    std::mutex mLock;
    std::deque<Record*> mQueue;
    std::set<const VQZBANK_PROGRESSITEM*> mLent;
};

} // namespace VqzBank
