// A few threads, made once, that share a large copy with the thread asking
// for it. Most of a transfer into an application's new block goes to the
// first touch of its pages, which the system serves one fault at a time per
// thread: spread over several processors, the faults and the copy overlap.
#pragma once

class CopyWorkers {
public:
    // `threads` counts the calling thread: 1 makes no worker and runs every
    // part where Run is called. The workers start one another, so that the
    // caller waits for one thread's start only; a Run before they are all up
    // spreads over those that are.
    explicit CopyWorkers(int threads);
    // Tells the workers to end, without waiting for them.
    ~CopyWorkers();
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;

    // The threads a Run is meant to spread over, the caller's included.
    int Threads() const { return threads_; }

    // Runs part(context, i) once for every i in [0, parts), on the calling
    // thread and on up to `threads` - 1 workers woken for it, and returns once
    // every part has run. A worker still asleep when the caller is done finds
    // nothing left: the caller never waits for a worker to wake, only for
    // parts under way.
    void Run(int parts, void (*part)(void* context, int index), void* context, int threads);

    // Wakes each worker once, with the calling thread waiting for them (a few
    // milliseconds at most): a worker's first wake costs far more than later
    // ones, and is better spent before the first transfer than inside it.
    void WarmUp();

    struct Shared;

private:
    int threads_;
    Shared* shared_;  // outlives the pool until its last worker has left
};

// The threads worth spreading a copy over on this machine: its processors,
// at most 8 (beyond that the memory bus, not the faults, sets the pace).
int CopyThreadsForThisMachine();
