/*
 * Puts a thread to sleep on a 32-bit word that its waker changes. park_commit moves the word from
 * prepared to asleep and unpark swaps in awake, both atomically, so whichever comes second sees
 * what the first did. Linux and Windows wait in the system; elsewhere the sleeper yields in a
 * loop.
 */
#include "platform/thread_park.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <thread>
#endif

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the system waits on the parker's word itself");

namespace {

// Sleeps while the word holds park_asleep; may return early, so the
// caller looks again.
void wait_on(std::atomic<uint32_t> &word)
{
#if defined(_WIN32)
    uint32_t value = park_asleep;
    // The system compares the word with value before it sleeps, so an unpark just before this call
    // makes it return at once.
    WaitOnAddress(reinterpret_cast<volatile void *>(&word), &value, sizeof value, INFINITE);
#elif defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAIT_PRIVATE, park_asleep, nullptr,
            nullptr, 0);
#else
    (void)word;
    std::this_thread::yield();
#endif
}

void wake(std::atomic<uint32_t> &word)
{
#if defined(_WIN32)
    WakeByAddressSingle(reinterpret_cast<void *>(&word));
#elif defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
            nullptr, 0);
#else
    (void)word;
#endif
}

} // namespace

void park_commit(thread_parker &p)
{
    uint32_t prepared = park_prepared;
    if (!p.state.compare_exchange_strong(prepared, park_asleep, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return;   // unparked before it slept
    while (p.state.load(std::memory_order_acquire) == park_asleep) wait_on(p.state);
}

void unpark(thread_parker &p)
{
    // The release here pairs with the acquire in park_commit: what the waker wrote before is
    // visible to the woken thread.
    if (p.state.exchange(park_awake, std::memory_order_acq_rel) == park_asleep) wake(p.state);
}
