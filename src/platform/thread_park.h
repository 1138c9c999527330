// Putting a thread to sleep until another wakes it, at the cost of one
// system call on each side and only when the sleeper really sleeps.
//
// A parker belongs to one sleeping thread. The sleeper prepares, then
// makes its last check of whatever it waits for, then either cancels (the
// check found it) or commits, which sleeps until a waker unparks it. A
// waker that unparks a parker not yet committed only marks it, and the
// commit then returns at once, so no wake-up is lost between the check
// and the sleep; a waker makes its system call only when the sleeper is
// inside its own.
//
// The rules a caller keeps: one thread prepares, commits and cancels a
// given parker; every commit is answered by one unpark (or the sleeper
// must expect to sleep for ever), and an unpark is given only to a parker
// that was prepared (or to all of them, at the end).
#ifndef QUIVERN_PLATFORM_THREAD_PARK_H
#define QUIVERN_PLATFORM_THREAD_PARK_H

#include <atomic>
#include <cstdint>

// A parker's states.
enum : uint32_t {
    park_awake = 0,      // awake, or unparked
    park_prepared = 1,   // about to make its last check
    park_asleep = 2,     // asleep in the system's wait, or about to be
};

struct alignas(64) thread_parker {
    std::atomic<uint32_t> state{park_awake};
};

inline void park_prepare(thread_parker &p) { p.state.store(park_prepared, std::memory_order_seq_cst); }

inline void park_cancel(thread_parker &p) { p.state.store(park_awake, std::memory_order_relaxed); }

// Sleeps until the parker is unparked; returns at once if it has been.
void park_commit(thread_parker &p);

// Wakes the parker's thread, or makes its coming commit return at once.
void unpark(thread_parker &p);

#endif
