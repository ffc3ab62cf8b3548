/*
 * Splits a job into numbered parts that the caller and the sleeping workers claim from one atomic
 * counter, so a faster thread simply takes more. Run keeps the job on its own stack and posts its
 * address under mutex_, with a new generation_ to wake the workers. Before returning it withdraws
 * the address and waits for busy_ to reach zero, so no worker touches a job that is gone.
 */
#include "copy_workers.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int kMostCopyThreads = 8;

}  // namespace

struct CopyWorkers::Job {
    int parts;
    void (*part)(void* context, int index);
    void* context;
    std::atomic<int> next{0};

    void Work() {
        // Each thread stops at its first index past the end: 3 parts shared by 2 threads leave
        // next at 5.
        for (int index = next.fetch_add(1); index < parts; index = next.fetch_add(1)) part(context, index);
    }
};

CopyWorkers::CopyWorkers(int threads) {
    for (int i = 1; i < threads; ++i) {
        // A thread the system cannot start leaves its share to the others.
        std::thread worker;
        try {
            worker = std::thread(&CopyWorkers::Serve, this);
        } catch (...) {
            break;
        }
        workers_.push_back(std::move(worker));
    }
}

CopyWorkers::~CopyWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void CopyWorkers::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    unsigned seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        Job* const job = job_;
        if (job == nullptr) continue;
        // Raised before the lock is dropped, so Run cannot see zero while this worker holds the
        // job's address.
        ++busy_;
        lock.unlock();
        job->Work();
        lock.lock();
        if (--busy_ == 0) idle_.notify_all();
    }
}

void CopyWorkers::Run(int parts, void (*part)(void* context, int index), void* context) {
    if (parts <= 0) return;
    Job job{parts, part, context};
    if (workers_.empty() || parts == 1) {
        job.Work();
        return;
    }
    std::lock_guard<std::mutex> one(runs_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        ++generation_;
    }
    wake_.notify_all();
    job.Work();
    // Every part is taken; those the workers took are done once no worker is
    // inside the job, and none can enter it after job_ is cleared.
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    idle_.wait(lock, [&] { return busy_ == 0; });
}

int CopyThreadsForThisMachine() {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency answers 0 when it cannot tell, which becomes 1, the caller alone; 16
    // becomes 8.
    return std::clamp(static_cast<int>(processors), 1, kMostCopyThreads);
}
