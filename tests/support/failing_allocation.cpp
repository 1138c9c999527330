#include "support/failing_allocation.h"

#include <cstddef>
#include <new>
#include <stdexcept>

namespace {

const int max_failing = 16;

bool armed = false;
int seen = 0;
int failing[max_failing];
int failing_count = 0;

bool next_fails()
{
    if (!armed) return false;
    ++seen;
    for (int i = 0; i < failing_count; ++i)
        if (failing[i] == seen) return true;
    return false;
}

} // namespace

failing_allocations::failing_allocations(std::initializer_list<int> list)
{
    if (armed) throw std::logic_error("failing_allocations is already active");
    if (list.size() > size_t(max_failing)) throw std::length_error("too many failing allocations");
    failing_count = 0;
    for (int n : list) failing[failing_count++] = n;
    seen = 0;
    armed = true;
}

failing_allocations::~failing_allocations() { armed = false; }

int failing_allocations::count() const { return seen; }

// The storage itself comes from the ordinary operators, so that it is
// released by the ordinary delete and delete[] (which sanitizers check for
// a matching allocation).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (next_fails()) return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    if (next_fails()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
