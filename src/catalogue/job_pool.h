// Jobs in order: the main thread makes tasks one after another, up to
// `jobs` of them run at once on worker threads, and each comes back to the
// main thread in the order it was made, as soon as it and every earlier
// one have run.
//
//   bool produce(Task &)   main thread: fills the task (a slot reused from
//                          an earlier task); false when there are no more
//   void run(Task &)       a worker thread: the work itself
//   bool consume(Task &)   main thread, in the order made: false stops
//
// At most pool_lookahead_per_job x jobs + pool_lookahead tasks are made and
// not yet consumed, so memory is bounded by that many tasks, however many
// there are in all.
// With one job no thread is started: each task is made, run and consumed
// in turn on the main thread. None of the three may throw; a consumer that
// must end the run returns false and ends it once run_jobs has returned
// (the workers are joined first, so nothing runs while the process exits).
#ifndef QUIVERN_CATALOGUE_JOB_POOL_H
#define QUIVERN_CATALOGUE_JOB_POOL_H

#include "platform/thread_park.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <thread>
#include <type_traits>

const int max_jobs = 1024;

// Tasks made beyond one per worker: the main thread makes the next ones
// while every worker is busy and the oldest result is being consumed. A
// few per worker keep the workers from waiting for the main thread, which
// makes and writes out every task, when files are small: a worker
// that has to sleep for its next task costs a wake-up each time.
const int pool_lookahead = 2;
const int pool_lookahead_per_job = 4;

// How many tasks a run of `jobs` keeps at once: made, running, or done and
// waiting for an earlier one.
inline size_t pool_slots(int jobs)
{
    return jobs <= 1 ? 1 : static_cast<size_t>(pool_lookahead_per_job * jobs + pool_lookahead);
}

// Starts a thread that runs body(arg): std::thread, which throws
// std::system_error when the system has no thread to give. The context is
// the starter's own.
using thread_starter = std::thread (*)(void (*body)(void *), void *arg, void *context);
std::thread start_thread(void (*body)(void *), void *arg, void *context);

struct pool_settings {
    int jobs = 1;                         // taken to 1 .. max_jobs
    thread_starter start = start_thread;  // a test puts one here that fails
    void *start_context = nullptr;
};

// What the main thread and the workers share. Tasks are handed over
// without a lock: the main thread publishes each by counting it in `made`,
// and a worker claims the next by counting it in `taken`. A worker that
// finds none spins a little while (so that the next task, which the main
// thread makes in a few microseconds, costs no wake-up), then sleeps on a
// parker of its own, its bit set in `asleep`. A sleeper is woken only
// when more tasks wait than the workers that are awake will take, and the
// one woken is the one that has slept the longest: on a virtual machine
// with idle processors, waking the most recent sleepers first (the
// lowest numbers, or the last parked) made 15 jobs over small files 10
// to 15 % slower. The main thread, waiting for a task to run, is woken by
// the worker of that task alone. So every sleep costs one system call on
// each side and no lock is shared. Task i lives in slot i % slots; its
// mark says it has run.
struct pool_state {
    std::atomic<bool> *done = nullptr;       // per slot: its task has run
    size_t slots = 0;
    thread_parker *parkers = nullptr;        // per worker
    // Per worker: the number of its latest sleep, counted in `sleeps`, so
    // that the sleeper of the lowest is woken first.
    std::atomic<uint64_t> *slept_at = nullptr;
    size_t workers = 0;                      // the parkers
    // A bit per worker: asleep (or going to sleep) and not yet taken off
    // by a waker. Whoever clears a bit takes the worker off `sleeping`.
    std::atomic<uint64_t> *asleep = nullptr;
    size_t asleep_words = 0;
    // Each counter on a line of its own: made is written by the main
    // thread alone, taken by the workers.
    alignas(64) std::atomic<uint64_t> made{0};    // tasks handed over so far
    alignas(64) std::atomic<uint64_t> taken{0};   // tasks begun so far
    alignas(64) std::atomic<int> spinning{0};     // workers looking for a task before they sleep
    std::atomic<int> sleeping{0};        // workers whose bit in asleep is set
    std::atomic<int> next_worker{0};     // the number the next worker started takes
    std::atomic<uint64_t> sleeps{0};     // sleeps begun so far
    // 1 + the number of the task the main thread sleeps for; 0: it does not.
    alignas(64) std::atomic<uint64_t> awaited{0};
    thread_parker main_parker;
    std::atomic<bool> stopping{false};

    pool_state() = default;
    pool_state(const pool_state &) = delete;
    pool_state &operator=(const pool_state &) = delete;
    ~pool_state()
    {
        delete[] done;
        delete[] parkers;
        delete[] slept_at;
        delete[] asleep;
    }
};

// Storage for the slot marks and the workers' parkers; false when there
// is not enough of it.
bool open_pool_state(pool_state &state, size_t slots, int jobs);

// A worker's side (worker: its number, from 0): the next task's number,
// looked for, spun for and slept for in turn; false once the pool stops.
bool take_task(pool_state &state, int worker, uint64_t &index);

// Takes the next task if one is waiting, without waiting for it.
bool try_take_task(pool_state &state, uint64_t &index);

// Marks a taken task as run.
void finish_task(pool_state &state, uint64_t index);

// The main thread's side: hands over the task just made in the next slot,
// with `workers` threads started, waking one of them if it is needed.
// Returns true when more tasks wait than workers are idle, so that one
// more worker would start on it at once.
bool hand_over_task(pool_state &state, int workers);

bool task_has_run(pool_state &state, uint64_t index);

// Waits until task index has run, asleep.
void wait_for_task(pool_state &state, uint64_t index);

// Tells the workers to end after the task they are running.
void stop_workers(pool_state &state);

template <class Task, class Run>
struct job_pool {
    pool_state state;
    Task *tasks = nullptr;
    std::thread *threads = nullptr;
    int jobs = 0;          // the most workers to start
    int started = 0;       // workers started
    Run *run = nullptr;
    thread_starter start = start_thread;
    void *start_context = nullptr;

    job_pool() = default;
    job_pool(const job_pool &) = delete;
    job_pool &operator=(const job_pool &) = delete;
    ~job_pool()
    {
        stop_workers(state);
        for (int i = 0; i < started; ++i) threads[i].join();
        delete[] threads;
        delete[] tasks;
    }
};

template <class Task, class Run>
void pool_worker(void *arg)
{
    job_pool<Task, Run> &pool = *static_cast<job_pool<Task, Run> *>(arg);
    const int worker = pool.state.next_worker.fetch_add(1, std::memory_order_relaxed);
    uint64_t i;
    while (take_task(pool.state, worker, i)) {
        (*pool.run)(pool.tasks[i % pool.state.slots]);
        finish_task(pool.state, i);
    }
}

// One more worker; when the system has none to give, the pool goes on with
// those it has, and with none the main thread runs the tasks itself.
template <class Task, class Run>
void add_worker(job_pool<Task, Run> &pool)
{
    try {
        pool.threads[pool.started] = pool.start(pool_worker<Task, Run>, &pool, pool.start_context);
        ++pool.started;
    } catch (const std::exception &) {
        pool.jobs = pool.started;
    }
}

// Storage for the tasks, the threads, the slot marks and the parkers;
// false when there is not enough of it.
template <class Task, class Run>
bool open_pool(job_pool<Task, Run> &pool, int jobs)
{
    size_t slots = pool_slots(jobs);
    if (!open_pool_state(pool.state, slots, jobs)) return false;
    pool.tasks = new (std::nothrow) Task[slots];
    pool.threads = new (std::nothrow) std::thread[static_cast<size_t>(jobs)];
    if (!pool.tasks || !pool.threads) return false;
    pool.jobs = jobs;
    return true;
}

// Waits until task index has run. With no worker at all the main thread
// runs it: it is then the oldest task not yet begun.
template <class Task, class Run>
void await_task(job_pool<Task, Run> &pool, uint64_t index)
{
    uint64_t i;
    while (!task_has_run(pool.state, index)) {
        if (pool.started == 0 && try_take_task(pool.state, i)) {
            (*pool.run)(pool.tasks[i % pool.state.slots]);
            finish_task(pool.state, i);
        } else {
            wait_for_task(pool.state, index);
        }
    }
}

template <class Task, class Run, class Produce, class Consume>
bool drive_pool(job_pool<Task, Run> &pool, Produce &produce, Consume &consume)
{
    const size_t slots = pool.state.slots;
    uint64_t made = 0;
    uint64_t consumed = 0;
    bool more = true;
    for (;;) {
        // A result that is ready goes out, then the next task is made: one
        // of each in turn, so that the output waits for the making of one
        // task at most, and the workers for the writing of one result.
        if (consumed < made && task_has_run(pool.state, consumed))
            if (!consume(pool.tasks[consumed++ % slots])) return false;
        if (more && made - consumed < slots) {
            more = produce(pool.tasks[made % slots]);
            if (more) {
                ++made;
                if (hand_over_task(pool.state, pool.started) && pool.started < pool.jobs)
                    add_worker(pool);
            }
            continue;
        }
        if (consumed == made) return true;
        await_task(pool, consumed);
        if (!consume(pool.tasks[consumed++ % slots])) return false;
    }
}

template <class Task, class Produce, class Run, class Consume>
bool run_inline(Produce &produce, Run &run, Consume &consume)
{
    Task task;
    while (produce(task)) {
        run(task);
        if (!consume(task)) return false;
    }
    return true;
}

// Runs every task produce makes and consumes each in the order made.
// Returns true when all were consumed, false when consume stopped the run;
// the tasks made and not consumed then are dropped, those running are
// finished first.
template <class Task, class Produce, class Run, class Consume>
bool run_jobs(const pool_settings &settings, Produce &&produce, Run &&run, Consume &&consume)
{
    int jobs = settings.jobs < 1 ? 1 : settings.jobs > max_jobs ? max_jobs : settings.jobs;
    if (jobs == 1) return run_inline<Task>(produce, run, consume);
    job_pool<Task, std::remove_reference_t<Run>> pool;
    // Without storage for the pool, the run goes on as with one job.
    if (!open_pool(pool, jobs)) return run_inline<Task>(produce, run, consume);
    pool.run = &run;
    pool.start = settings.start;
    pool.start_context = settings.start_context;
    return drive_pool(pool, produce, consume);
}

#endif
