// Allocation faults chosen by the program that links support/failing_new.cpp,
// in place of the environment: the fuzz target fails one of the
// allocations that a file's scan makes, as storage running out would.
#ifndef QUIVERN_TESTS_FAILING_NEW_H
#define QUIVERN_TESTS_FAILING_NEW_H

// While it lives, the allocations of the thread that made it are numbered
// from 1, and allocation `at` fails (with onward, it and every later one);
// with at 0 they are only counted. The allocations of other threads, and
// the plan the environment gives, are left alone. One at a time per thread.
class allocation_faults {
public:
    allocation_faults(unsigned long long at, bool onward);
    ~allocation_faults();
    allocation_faults(const allocation_faults &) = delete;
    allocation_faults &operator=(const allocation_faults &) = delete;

    // The allocations asked for so far, failed ones included.
    unsigned long long count() const;
};

#endif
