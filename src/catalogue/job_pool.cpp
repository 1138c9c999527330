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

uint64_t worker_bit(int worker) { return uint64_t(1) << (worker % 64); }

std::atomic<uint64_t> &asleep_word(pool_state &state, int worker)
{
    return state.asleep[worker / 64];
}

// The worker sets its bit and counts itself asleep before it looks for a
// task a last time, and the main thread counts the task made before it
// looks at the sleepers (both in one total order): either the worker sees
// the task, or the main thread sees the sleeper and, when the task needs
// it, wakes it. The waker clears the sleeper's bit and takes it off the
// count, so that the main thread, making more tasks before the woken
// worker runs, does not wake another for the same need. A worker that
// finds its bit cleared when it means to stay awake has a wake-up on its
// way, and takes it (the commit then returns at once, or soon).
void sleep_for_task(pool_state &state, int worker)
{
    thread_parker &parker = state.parkers[worker];
    std::atomic<uint64_t> &word = asleep_word(state, worker);
    const uint64_t bit = worker_bit(worker);
    park_prepare(parker);
    state.slept_at[worker].store(state.sleeps.fetch_add(1, std::memory_order_relaxed),
                                 std::memory_order_relaxed);
    word.fetch_or(bit, std::memory_order_seq_cst);
    state.sleeping.fetch_add(1, std::memory_order_seq_cst);
    if (state.stopping.load(std::memory_order_seq_cst) ||
        state.taken.load(std::memory_order_seq_cst) < state.made.load(std::memory_order_seq_cst)) {
        if ((word.fetch_and(~bit, std::memory_order_seq_cst) & bit) != 0) {
            state.sleeping.fetch_sub(1, std::memory_order_relaxed);
            park_cancel(parker);
            return;
        }
    }
    park_commit(parker);
}

// The sleeper that has slept the longest: its number, or -1 when none
// sleeps. A sleep counted while the bits are read may make the choice
// another's; that is a worse guess, never a wrong wake-up.
int longest_sleeper(pool_state &state)
{
    int found = -1;
    uint64_t earliest = 0;
    for (size_t i = 0; i < state.asleep_words; ++i) {
        for (uint64_t bits = state.asleep[i].load(std::memory_order_seq_cst); bits != 0;
             bits &= bits - 1) {
            const int n = static_cast<int>(i * 64) + __builtin_ctzll(bits);
            const uint64_t at = state.slept_at[static_cast<size_t>(n)].load(std::memory_order_relaxed);
            if (found < 0 || at < earliest) {
                found = n;
                earliest = at;
            }
        }
    }
    return found;
}

// Wakes the sleeper that has slept the longest, if any still sleeps.
bool wake_worker(pool_state &state)
{
    for (int n; (n = longest_sleeper(state)) >= 0;) {
        const uint64_t bit = worker_bit(n);
        if ((asleep_word(state, n).fetch_and(~bit, std::memory_order_seq_cst) & bit) != 0) {
            state.sleeping.fetch_sub(1, std::memory_order_relaxed);
            unpark(state.parkers[static_cast<size_t>(n)]);
            return true;
        }
    }
    return false;
}

// More tasks wait than the workers that are awake will take: one of the
// sleepers is needed.
bool sleeper_needed(pool_state &state, int workers)
{
    const uint64_t waiting_tasks =
        state.made.load(std::memory_order_seq_cst) - state.taken.load(std::memory_order_seq_cst);
    const int sleeping = state.sleeping.load(std::memory_order_seq_cst);
    return sleeping > 0 && waiting_tasks > static_cast<uint64_t>(workers - sleeping);
}

} // namespace

std::thread start_thread(void (*body)(void *), void *arg, void *)
{
    return std::thread(body, arg);
}

bool open_pool_state(pool_state &state, size_t slots, int jobs)
{
    const size_t workers = static_cast<size_t>(jobs < 1 ? 1 : jobs);
    state.workers = workers;
    state.asleep_words = (workers + 63) / 64;
    state.done = new (std::nothrow) std::atomic<bool>[slots]();
    state.parkers = new (std::nothrow) thread_parker[workers];
    state.slept_at = new (std::nothrow) std::atomic<uint64_t>[workers]();
    state.asleep = new (std::nothrow) std::atomic<uint64_t>[state.asleep_words]();
    if (!state.done || !state.parkers || !state.slept_at || !state.asleep) return false;
    state.slots = slots;
    return true;
}

bool take_task(pool_state &state, int worker, uint64_t &index)
{
    for (;;) {
        // A stopped run drops the tasks nobody has begun.
        if (state.stopping.load(std::memory_order_acquire)) return false;
        if (claim_task(state, index) || spin_for_task(state, index)) return true;
        sleep_for_task(state, worker);
    }
}

bool try_take_task(pool_state &state, uint64_t &index)
{
    return !state.stopping.load(std::memory_order_acquire) && claim_task(state, index);
}

// A task's mark is set without a lock. The main thread is woken only by
// the worker of the task it sleeps for: it says which before it looks at
// the mark a last time, and the worker looks after it set the mark (both
// in one total order), so one of them sees the other; the one that takes
// the number back from awaited decides whether the main thread sleeps.
void finish_task(pool_state &state, uint64_t index)
{
    state.done[index % state.slots].store(true, std::memory_order_seq_cst);
    uint64_t mine = index + 1;
    if (state.awaited.load(std::memory_order_seq_cst) == mine &&
        state.awaited.compare_exchange_strong(mine, 0, std::memory_order_seq_cst))
        unpark(state.main_parker);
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
    if (sleeper_needed(state, workers)) wake_worker(state);
    const uint64_t waiting_tasks = made + 1 - state.taken.load(std::memory_order_seq_cst);
    const int sleeping = state.sleeping.load(std::memory_order_seq_cst);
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
    while (!done.load(std::memory_order_acquire)) {
        park_prepare(state.main_parker);
        state.awaited.store(index + 1, std::memory_order_seq_cst);
        if (done.load(std::memory_order_seq_cst)) {
            uint64_t mine = index + 1;
            if (state.awaited.compare_exchange_strong(mine, 0, std::memory_order_seq_cst)) {
                park_cancel(state.main_parker);
                return;
            }
            // The task's worker took the number: its wake-up is on its way.
        }
        park_commit(state.main_parker);
    }
}

void stop_workers(pool_state &state)
{
    state.stopping.store(true, std::memory_order_seq_cst);
    if (!state.parkers) return;
    for (size_t i = 0; i < state.workers; ++i) unpark(state.parkers[i]);
}
