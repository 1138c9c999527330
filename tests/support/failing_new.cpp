// Linked into a test build of quivern in place of the global operator new
// and operator delete, in all their forms, so that a test can make the
// program's allocations fail: the Nth and every one after it, or only the
// Nth. The environment chooses, read at the first allocation:
//
//   QUIVERN_FAIL_FROM=N        allocation N and every later one fail
//   QUIVERN_FAIL_ONLY=N        only allocation N fails
//   QUIVERN_ALLOCATION_COUNT=PATH
//                              at exit, the number of allocations asked
//                              for (failed ones included) is written to PATH
//
// Allocations are numbered from 1 in the order they are asked for, across
// all threads: the counter is atomic, so the program's worker threads may
// allocate at once. A throwing form that fails throws std::bad_alloc, a
// nothrow form returns null. The storage comes from malloc and goes back to
// free, so that a sanitizer's own operators are never paired with these.
//
// A program may also choose faults for one thread itself, while an
// allocation_faults object lives (support/failing_new.h).
#include "support/failing_new.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

struct fail_plan {
    unsigned long long from = 0;   // 0: none
    unsigned long long only = 0;   // 0: none
    const char *count_path = nullptr;
};

unsigned long long number_in(const char *name)
{
    const char *text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : 0;
}

const fail_plan &plan()
{
    static const fail_plan p = {number_in("QUIVERN_FAIL_FROM"), number_in("QUIVERN_FAIL_ONLY"),
                                std::getenv("QUIVERN_ALLOCATION_COUNT")};
    return p;
}

std::atomic<unsigned long long> asked{0};

// The plan of an allocation_faults object on this thread.
struct thread_plan {
    bool active = false;
    unsigned long long at = 0;
    bool onward = false;
    unsigned long long asked = 0;
};

thread_local thread_plan own;

// Numbers this allocation; true when it is to fail.
bool next_fails()
{
    if (own.active) {
        unsigned long long n = ++own.asked;
        return own.at != 0 && (n == own.at || (own.onward && n > own.at));
    }
    unsigned long long n = asked.fetch_add(1, std::memory_order_relaxed) + 1;
    const fail_plan &p = plan();
    return (p.from != 0 && n >= p.from) || n == p.only;
}

// Writes the count when the program ends normally (a return from main or
// exit), by system calls alone: nothing here allocates.
struct count_at_exit {
    ~count_at_exit()
    {
        const char *path = plan().count_path;
        if (!path) return;
        char text[32];
        int len = std::snprintf(text, sizeof text, "%llu\n", asked.load());
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        if (write(fd, text, static_cast<size_t>(len)) != len) std::perror(path);
        close(fd);
    }
} counter;

} // namespace

allocation_faults::allocation_faults(unsigned long long at, bool onward)
{
    own.at = at;
    own.onward = onward;
    own.asked = 0;
    own.active = true;
}

allocation_faults::~allocation_faults() { own.active = false; }

unsigned long long allocation_faults::count() const { return own.asked; }

namespace {

void *take(std::size_t size)
{
    if (next_fails()) return nullptr;
    return std::malloc(size ? size : 1);
}

void *take_aligned(std::size_t size, std::align_val_t align)
{
    if (next_fails()) return nullptr;
    void *p = nullptr;
    size_t a = static_cast<size_t>(align);
    if (a < sizeof(void *)) a = sizeof(void *);
    return posix_memalign(&p, a, size ? size : 1) == 0 ? p : nullptr;
}

void *take_or_throw(void *p)
{
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

void *operator new(std::size_t size) { return take_or_throw(take(size)); }
void *operator new[](std::size_t size) { return take_or_throw(take(size)); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return take(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return take(size); }
void *operator new(std::size_t size, std::align_val_t a)
{
    return take_or_throw(take_aligned(size, a));
}
void *operator new[](std::size_t size, std::align_val_t a)
{
    return take_or_throw(take_aligned(size, a));
}
void *operator new(std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return take_aligned(size, a);
}
void *operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return take_aligned(size, a);
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
