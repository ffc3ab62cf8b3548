// A few threads, made once, that share a large copy with the thread asking
// for it. Most of a transfer into an application's new block goes to the
// first touch of its pages, which the system serves one fault at a time per
// thread: spread over several processors, the faults and the copy overlap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class CopyWorkers {
public:
    // `threads` counts the calling thread: 1 makes no worker and runs every
    // part where Run is called.
    explicit CopyWorkers(int threads);
    ~CopyWorkers();
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;

    // The threads a Run spreads over, the caller's included: fewer than asked
    // when the system refused to start some.
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs part(context, i) once for every i in [0, parts), on the workers and
    // on the calling thread, and returns once every part has run. A worker
    // still asleep when the caller is done finds nothing left: the caller
    // never waits for a worker to wake, only for parts under way.
    void Run(int parts, void (*part)(void* context, int index), void* context);

private:
    struct Job;
    void Serve();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    Job* job_ = nullptr;       // the Run under way, null between them
    unsigned generation_ = 0;  // counts the Runs, so that a worker takes each once
    int busy_ = 0;             // workers inside the current job
    bool stop_ = false;
    std::mutex runs_;          // one Run at a time
};

// The threads worth spreading a copy over on this machine: its processors,
// at most 8 (beyond that the memory bus, not the faults, sets the pace).
int CopyThreadsForThisMachine();
