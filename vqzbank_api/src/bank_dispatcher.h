// Parallel encoding of a build: one job per sub-sound, run by a set of worker threads in sub-sound order.
#pragma once

#include "bank_cache.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"

#include <atomic>
#include <functional>
#include <vector>

namespace VqzBank {

/// The build's working record of one sub-sound: its description, position and cache file.
struct BankSubSoundRecord
{
    const VQZBANK_SUBSOUND_DESC* desc = nullptr;
    int index = 0;
    BankCache cache;
};

/// The encoding of one sub-sound into its slot of the build's output.
struct BankDispatchJob
{
    BankSubSoundRecord* record = nullptr;
    BankEncoded* out = nullptr;
    VQZBANK_RESULT result = VQZBANK_RESULT_OK;
};

class BankDispatcher
{
public:
    /// Takes one job on worker `worker` (0 for a retry).
    typedef std::function<VQZBANK_RESULT(BankDispatchJob& job, int worker)> Process;

    /// Runs every job on up to `workers` threads; workers take the jobs in index order and each result lands
    /// in its own job, so the output does not depend on the number of workers. A failure other than out of
    /// memory cancels the rest unless `continueOnError`; a job out of memory is retried once, alone, when the
    /// others are done.
    void run(std::vector<BankDispatchJob>& jobs, unsigned int workers, std::atomic<bool>& cancel,
        bool continueOnError, const Process& process) const;
};

} // namespace VqzBank
