/*
 * Worker threads draw jobs from one shared atomic index until the jobs run out or the cancel flag
 * is set. The calling thread joins them all, then retries the jobs that ran out of memory one by
 * one.
 */
#include "bank_dispatcher.h"

#include <thread>

namespace VqzBank {

void BankDispatcher::run(std::vector<BankDispatchJob>& jobs, unsigned int workers, std::atomic<bool>& cancel,
    bool continueOnError, const Process& process) const
{
    const unsigned int count = (unsigned int)jobs.size();
    std::atomic<unsigned int> next { 0 };
    auto work = [&](int worker) {
        for (;;) {
            // A job skipped here keeps the result it came with, OK by default, so the results
            // alone do not show that it ran.
            if (cancel.load(std::memory_order_acquire))
                return;
            unsigned int i = next.fetch_add(1);
            if (i >= count)
                return;
            jobs[i].result = process(jobs[i], worker);
            if (jobs[i].result != VQZBANK_RESULT_OK && jobs[i].result != VQZBANK_RESULT_OUT_OF_MEMORY
                && !continueOnError)
                cancel.store(true, std::memory_order_release);
        }
    };
    std::vector<std::thread> threads;
    if (workers > count)
        workers = count;
    for (unsigned int w = 0; w < workers; w++)
        threads.emplace_back(work, (int)w);
    for (std::thread& t : threads)
        t.join();
    for (BankDispatchJob& job : jobs) {
        if (job.result != VQZBANK_RESULT_OUT_OF_MEMORY || cancel.load(std::memory_order_acquire))
            continue;
        // Drops what the failed attempt may have left in the slot before the job is processed
        // again.
        job.out->data.clear();
        job.out->codecChunk.clear();
        job.out->codecChunkNumber = -1;
        job.result = process(job, 0);
        if (job.result != VQZBANK_RESULT_OK && !continueOnError)
            cancel.store(true, std::memory_order_release);
    }
}

} // namespace VqzBank
