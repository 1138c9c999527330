// Makes chosen allocations of the form new (std::nothrow) fail, so a test
// can show what the program does when storage runs out. Linking this file
// replaces the global nothrow operator new and operator new[]; they
// allocate as usual unless a failing_allocations object is alive.
#ifndef QUIVERN_TESTS_FAILING_ALLOCATION_H
#define QUIVERN_TESTS_FAILING_ALLOCATION_H

#include <initializer_list>

// While it lives, nothrow allocations are numbered from 1 in the order
// they are made, and those whose numbers are listed fail (return null).
class failing_allocations {
public:
    explicit failing_allocations(std::initializer_list<int> failing);
    ~failing_allocations();
    failing_allocations(const failing_allocations &) = delete;
    failing_allocations &operator=(const failing_allocations &) = delete;

    // The nothrow allocations asked for so far, failed ones included.
    int count() const;
};

#endif
