// Descriptors are a resource a run can run out of: the system lets a
// process hold only so many open files at once (EMFILE), and all processes
// together only so many (ENFILE). The run raises its own limit as far as
// the system lets it (setup_process), keeps no more tasks in flight than
// its descriptors can serve, and an open that finds none left is tried
// again a little later, when the run (another worker, a file written out)
// has most likely closed one.
#ifndef QUIVERN_PLATFORM_DESCRIPTORS_H
#define QUIVERN_PLATFORM_DESCRIPTORS_H

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <thread>

// How many files the process may hold open at once (after setup_process
// raised it).
size_t open_file_limit();

inline bool out_of_descriptors(int error) { return error == EMFILE || error == ENFILE; }

// The waits between tries of an open that found no descriptor: they
// double from the first, and the open gives up (with EMFILE or ENFILE in
// errno) after the last, some two seconds in all, when nothing of the run
// has let one go; the system's table is then taken by others.
const int descriptor_first_wait_ms = 1;
const int descriptor_longest_wait_ms = 64;
const int descriptor_total_wait_ms = 2000;

// Calls open() (which returns a descriptor, or -1 with errno set) until it
// gives one, fails for another reason, or the waits are over.
template <class Open>
int open_waiting(Open open)
{
    int waited = 0;
    int wait = descriptor_first_wait_ms;
    for (;;) {
        int fd = open();
        if (fd >= 0 || !out_of_descriptors(errno) || waited >= descriptor_total_wait_ms)
            return fd;
        int error = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        errno = error;
        waited += wait;
        if (wait < descriptor_longest_wait_ms) wait *= 2;
    }
}

#endif
