#include "catalogue/job_pool.h"

#include <chrono>

namespace {

// How long a worker that finds nothing to do looks again before it
// sleeps: the next task, which the main thread makes in a few
// microseconds, then often costs no wake-up. Kept short: on a machine
// with more threads that want to run than it has processors, longer
// spins (200 microseconds, four spinners) took processor time from the
// main thread and the busy workers and made a run of 15 jobs over small
// files twice as slow, while spins this short were as fast as none.
const std::chrono::microseconds spin_time(5);

// At most this many workers spin at once: the tasks come one at a time,
// so more spinners would burn processors that the busy workers and the
// main thread need, for tasks that one of them takes anyway.
const int max_spinners = 2;

// A pause between two looks at a counter, so that a spinning thread
// leaves the core's resources to its sibling and the counter's line to
// the thread that writes it.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until done() holds or the spin time is over; the clock is read
// every few looks only.
template <class Done>
bool spin_until(Done done)
{
    const auto until = std::chrono::steady_clock::now() + spin_time;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (done()) return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

// Claims the next task that has been made and not yet begun. The acquire
// of made makes what the main thread wrote into the task visible.
bool claim_task(pool_state &state, uint64_t &index)
{
    uint64_t next = state.taken.load(std::memory_order_relaxed);
    while (next < state.made.load(std::memory_order_acquire)) {
        if (state.taken.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed)) {
            index = next;
            return true;
        }
    }
    return false;
}

bool spin_for_task(pool_state &state, uint64_t &index)
{
    if (state.spinning.fetch_add(1, std::memory_order_relaxed) >= max_spinners) {
        state.spinning.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    bool got = spin_until([&state, &index] {
        return state.stopping.load(std::memory_order_relaxed) || claim_task(state, index);
    });
    state.spinning.fetch_sub(1, std::memory_order_relaxed);
    return got && !state.stopping.load(std::memory_order_relaxed);
}

// The worker counts itself asleep before it looks for a task a last time,
// and the main thread counts the task made before it looks at the
// sleepers (both in one total order): either the worker sees the task, or
// the main thread sees the sleeper and, when the task needs it, wakes it.
// The waker takes the sleeper off the count, so that the main thread,
// making more tasks before the woken worker runs, does not wake another
// for the same need. False once the pool stops.
bool sleep_for_task(pool_state &state)
{
    std::unique_lock<std::mutex> hold(state.lock);
    if (state.stopping.load(std::memory_order_relaxed)) return false;
    state.sleeping.fetch_add(1, std::memory_order_seq_cst);
    if (state.taken.load(std::memory_order_seq_cst) < state.made.load(std::memory_order_seq_cst)) {
        state.sleeping.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }
    state.wake_up.wait(hold, [&state] {
        return state.wake_calls > 0 || state.stopping.load(std::memory_order_relaxed);
    });
    if (state.stopping.load(std::memory_order_relaxed)) return false;
    --state.wake_calls;
    return true;
}

void wake_worker(pool_state &state)
{
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.sleeping.load(std::memory_order_relaxed) == 0) return;
        state.sleeping.fetch_sub(1, std::memory_order_relaxed);
        ++state.wake_calls;
    }
    state.wake_up.notify_one();
}

} // namespace

std::thread start_thread(void (*body)(void *), void *arg, void *)
{
    return std::thread(body, arg);
}

bool take_task(pool_state &state, uint64_t &index)
{
    for (;;) {
        // A stopped run drops the tasks nobody has begun.
        if (state.stopping.load(std::memory_order_acquire)) return false;
        if (claim_task(state, index) || spin_for_task(state, index)) return true;
        if (!sleep_for_task(state)) return false;
    }
}

bool try_take_task(pool_state &state, uint64_t &index)
{
    return !state.stopping.load(std::memory_order_acquire) && claim_task(state, index);
}

// A task's mark is set without the lock. The main thread is signalled
// only when it sleeps: it says so before it looks at the mark a last
// time, and the worker looks after it set the mark (both in one total
// order), so one of them sees the other.
void finish_task(pool_state &state, uint64_t index)
{
    state.done[index % state.slots].store(true, std::memory_order_seq_cst);
    if (!state.main_waiting.load(std::memory_order_seq_cst)) return;
    // Taking the lock first makes sure the main thread is inside its wait,
    // or has not yet looked at the mark, before it is signalled.
    { std::lock_guard<std::mutex> hold(state.main_lock); }
    state.task_done.notify_one();
}

// A sleeping worker is woken only when the tasks not yet begun outnumber
// the workers that are awake: each of those looks for the next task
// before it sleeps, so it takes one without the cost of a wake-up. A
// worker sleeps only once no task is left, so the tasks that wait are
// never more than the awake workers and the woken ones together: none is
// left behind.
bool hand_over_task(pool_state &state, int workers)
{
    const uint64_t made = state.made.load(std::memory_order_relaxed);
    state.done[made % state.slots].store(false, std::memory_order_relaxed);
    state.made.store(made + 1, std::memory_order_seq_cst);
    const uint64_t waiting_tasks = made + 1 - state.taken.load(std::memory_order_seq_cst);
    const int sleeping = state.sleeping.load(std::memory_order_seq_cst);
    if (sleeping > 0 && waiting_tasks > static_cast<uint64_t>(workers - sleeping)) wake_worker(state);
    const int idle = sleeping + state.spinning.load(std::memory_order_relaxed);
    return waiting_tasks > static_cast<uint64_t>(idle);
}

// Only the main thread changes made, so it reads it relaxed; the mark's
// acquire makes what the task's worker wrote visible.
bool task_has_run(pool_state &state, uint64_t index)
{
    return index < state.made.load(std::memory_order_relaxed) &&
           state.done[index % state.slots].load(std::memory_order_acquire);
}

// The main thread does not spin: when it waits, the workers are behind,
// and a spinning main thread would take a processor from them.
void wait_for_task(pool_state &state, uint64_t index)
{
    std::atomic<bool> &done = state.done[index % state.slots];
    std::unique_lock<std::mutex> hold(state.main_lock);
    state.main_waiting.store(true, std::memory_order_seq_cst);
    state.task_done.wait(hold, [&done] { return done.load(std::memory_order_seq_cst); });
    state.main_waiting.store(false, std::memory_order_relaxed);
}

void stop_workers(pool_state &state)
{
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.stopping.store(true, std::memory_order_release);
    }
    state.wake_up.notify_all();
}
