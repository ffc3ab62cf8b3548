#include "copy_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "framework/module_hold.h"
#endif

namespace {

constexpr int kMostCopyThreads = 8;

struct Job {
    int parts;
    void (*part)(void* context, int index);
    void* context;
    std::atomic<int> next{0};

    void Work() {
        for (int index = next.fetch_add(1); index < parts; index = next.fetch_add(1)) part(context, index);
    }
};

}  // namespace

struct CopyWorkers::Shared {
    std::mutex mutex;
    // One a worker: a Run wakes the first ones it wants, always the same,
    // so that the others sleep on and those woken are the ones woken last.
    std::unique_ptr<std::condition_variable[]> wakes;
    std::condition_variable idle;
    Job* job = nullptr;       // the Run under way, null between them
    unsigned generation = 0;  // counts the Runs, so that a worker takes each once
    int wanted = 0;           // workers the Run under way wakes: those below this index
    int busy = 0;             // workers inside the current job
    int workers = 0;          // workers the pool is to have
    int started = 0;          // workers started so far, the next one's index
    bool stop = false;
    std::atomic<int> references{1};  // the pool's and each worker's
    std::mutex runs;                 // one Run at a time

    void Release() {
        if (references.fetch_sub(1) == 1) delete this;
    }
};

namespace {

using Shared = CopyWorkers::Shared;

void Serve(Shared& shared, int index);

// Starts the next worker, if one is still to be started.
void StartNext(Shared& shared);

#ifdef _WIN32
// A worker in a library holds the library while it runs: the pool ends
// without waiting for its threads, and none of them may find the library's
// code gone. A program's own code stays until its end.
struct WorkerStart {
    Shared* shared;
    int index;
    HMODULE library;  // null in a program
};

DWORD WINAPI WorkerThread(void* parameter) {
    const WorkerStart start = *static_cast<WorkerStart*>(parameter);
    delete static_cast<WorkerStart*>(parameter);
    StartNext(*start.shared);
    Serve(*start.shared, start.index);
    start.shared->Release();
    if (start.library != nullptr) FreeLibraryAndExitThread(start.library, 0);
    return 0;
}

bool StartThread(Shared& shared, int index) {
    HMODULE library = HoldLibraryContaining(reinterpret_cast<const void*>(&WorkerThread));
    auto* start = new (std::nothrow) WorkerStart{&shared, index, library};
    HANDLE thread = start != nullptr ? CreateThread(nullptr, 64 * 1024, WorkerThread, start,
                                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                                     : nullptr;
    if (thread == nullptr) {
        delete start;
        if (library != nullptr) FreeLibrary(library);
        return false;
    }
    CloseHandle(thread);
    return true;
}
#else
// In a program's own process its code stays until the end.
bool StartThread(Shared& shared, int index) {
    try {
        std::thread([&shared, index] {
            StartNext(shared);
            Serve(shared, index);
            shared.Release();
        }).detach();
    } catch (...) {
        return false;
    }
    return true;
}
#endif

void StartNext(Shared& shared) {
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.stop || shared.started == shared.workers) return;
        index = shared.started++;
    }
    shared.references.fetch_add(1);
    // A thread the system will not start leaves its share, and those after
    // it, to the others.
    if (!StartThread(shared, index)) shared.Release();
}

void Serve(Shared& shared, int index) {
    std::unique_lock<std::mutex> lock(shared.mutex);
    unsigned seen = shared.generation;
    for (;;) {
        // A Run that does not want this worker leaves it asleep for the next.
        shared.wakes[index].wait(
            lock, [&] { return shared.stop || (shared.generation != seen && index < shared.wanted); });
        if (shared.stop) return;
        seen = shared.generation;
        Job* const job = shared.job;
        if (job == nullptr) continue;
        ++shared.busy;
        lock.unlock();
        job->Work();
        lock.lock();
        if (--shared.busy == 0) shared.idle.notify_all();
    }
}

}  // namespace

CopyWorkers::CopyWorkers(int threads) : threads_(std::max(threads, 1)), shared_(new (std::nothrow) Shared) {
    if (shared_ != nullptr && threads_ > 1) {
        shared_->wakes.reset(new (std::nothrow) std::condition_variable[threads_ - 1]);
        if (shared_->wakes == nullptr) {
            delete shared_;
            shared_ = nullptr;
        }
    }
    if (shared_ == nullptr) {
        threads_ = 1;
        return;
    }
    shared_->workers = threads_ - 1;
    StartNext(*shared_);
}

CopyWorkers::~CopyWorkers() {
    if (shared_ == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
    }
    for (int worker = 0; worker < threads_ - 1; ++worker) shared_->wakes[worker].notify_one();
    shared_->Release();
}

void CopyWorkers::Run(int parts, void (*part)(void* context, int index), void* context, int threads) {
    if (parts <= 0) return;
    Job job{parts, part, context};
    const int helpers = std::min({threads, threads_, parts}) - 1;
    if (helpers <= 0) {
        job.Work();
        return;
    }
    Shared& shared = *shared_;
    std::lock_guard<std::mutex> one(shared.runs);
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.job = &job;
        ++shared.generation;
        shared.wanted = helpers;
    }
    // Each wake costs the woken worker's start, so a small copy wakes fewer.
    for (int helper = 0; helper < helpers; ++helper) shared.wakes[helper].notify_one();
    job.Work();
    // Every part is taken; those the workers took are done once no worker is
    // inside the job, and none can enter it after the job is cleared.
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.job = nullptr;
    shared.idle.wait(lock, [&] { return shared.busy == 0; });
}

namespace {

// Long enough for the workers still starting when the camera opens.
constexpr auto kLongestWarmUp = std::chrono::milliseconds(5);

struct WarmUpMeeting {
    int threads;
    std::chrono::steady_clock::time_point deadline;
    std::atomic<int> arrived{0};
};

// Each thread holds its part until all have one, so that no thread takes the
// part of one still asleep.
void MeetTheOthers(void* context, int) {
    auto& meeting = *static_cast<WarmUpMeeting*>(context);
    meeting.arrived.fetch_add(1);
    while (meeting.arrived.load() < meeting.threads && std::chrono::steady_clock::now() < meeting.deadline)
        std::this_thread::yield();
}

}  // namespace

void CopyWorkers::WarmUp() {
    if (threads_ == 1) return;
    WarmUpMeeting meeting{threads_, std::chrono::steady_clock::now() + kLongestWarmUp};
    Run(threads_, MeetTheOthers, &meeting, threads_);
}

int CopyThreadsForThisMachine() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(processors), 1, kMostCopyThreads);
}
