#include "catalogue/job_pool.h"

std::thread start_thread(void (*body)(void *), void *arg, void *)
{
    return std::thread(body, arg);
}

bool take_task(pool_state &state, uint64_t &index)
{
    std::unique_lock<std::mutex> hold(state.lock);
    ++state.waiting;
    state.task_made.wait(hold, [&state] { return state.stopping || state.taken < state.made; });
    --state.waiting;
    // A stopped run drops the tasks nobody has begun.
    if (state.stopping) return false;
    index = state.taken++;
    return true;
}

bool try_take_task(pool_state &state, uint64_t &index)
{
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.stopping || state.taken == state.made) return false;
    index = state.taken++;
    return true;
}

// A task's mark is set without the lock, which the workers and the main
// thread would otherwise take for every task: the main thread looks at
// the marks far more often than they change. The main thread is signalled
// only when it waits: it says so before it looks at the mark a last time,
// and the worker looks after it set the mark (both in one total order), so
// one of them sees the other.
void finish_task(pool_state &state, uint64_t index)
{
    state.done[index % state.slots].store(true, std::memory_order_seq_cst);
    if (!state.main_waiting.load(std::memory_order_seq_cst)) return;
    // Taking the lock first makes sure the main thread is inside its wait,
    // or has not yet looked at the mark, before it is signalled.
    { std::lock_guard<std::mutex> hold(state.lock); }
    state.task_done.notify_one();
}

// A waiting worker is woken only when the tasks not yet begun outnumber
// the workers that are running: each of those looks for the next task
// before it waits, so it takes one without the cost of a wake-up. When
// the tasks are small and the main thread makes them no faster than a few
// workers run them, the others stay asleep instead of being woken for
// every task. A running worker waits only once no task is left, so the
// tasks that wait are never more than the running workers and the woken
// ones together: none is left behind.
bool hand_over_task(pool_state &state, int workers)
{
    bool more_workers, wake;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.done[state.made % state.slots].store(false, std::memory_order_relaxed);
        ++state.made;
        const uint64_t waiting_tasks = state.made - state.taken;
        more_workers = waiting_tasks > static_cast<uint64_t>(state.waiting);
        wake = state.waiting > 0 && waiting_tasks > static_cast<uint64_t>(workers - state.waiting);
    }
    if (wake) state.task_made.notify_one();
    return more_workers;
}

// Only the main thread changes made, so it reads it without the lock; the
// mark's acquire makes what the task's worker wrote visible.
bool task_has_run(pool_state &state, uint64_t index)
{
    return index < state.made && state.done[index % state.slots].load(std::memory_order_acquire);
}

void wait_for_task(pool_state &state, uint64_t index)
{
    std::unique_lock<std::mutex> hold(state.lock);
    state.main_waiting.store(true, std::memory_order_seq_cst);
    state.task_done.wait(hold, [&state, index] {
        return state.done[index % state.slots].load(std::memory_order_seq_cst);
    });
    state.main_waiting.store(false, std::memory_order_relaxed);
}

void stop_workers(pool_state &state)
{
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.stopping = true;
    }
    state.task_made.notify_all();
}
