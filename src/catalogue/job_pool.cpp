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

// A signal goes only to a thread that waits: most of the time none does,
// and a signal nobody waits for still costs its call.
void finish_task(pool_state &state, uint64_t index)
{
    bool awaited;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.done[index % state.slots] = true;
        awaited = state.main_waiting;
    }
    if (awaited) state.task_done.notify_one();
}

bool hand_over_task(pool_state &state)
{
    bool more_workers, wake;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.done[state.made % state.slots] = false;
        ++state.made;
        more_workers = state.made - state.taken > static_cast<uint64_t>(state.waiting);
        wake = state.waiting > 0;
    }
    if (wake) state.task_made.notify_one();
    return more_workers;
}

bool task_has_run(pool_state &state, uint64_t index)
{
    std::lock_guard<std::mutex> hold(state.lock);
    return index < state.made && state.done[index % state.slots];
}

void wait_for_task(pool_state &state, uint64_t index)
{
    std::unique_lock<std::mutex> hold(state.lock);
    state.main_waiting = true;
    state.task_done.wait(hold, [&state, index] { return state.done[index % state.slots]; });
    state.main_waiting = false;
}

void stop_workers(pool_state &state)
{
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.stopping = true;
    }
    state.task_made.notify_all();
}
