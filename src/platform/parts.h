// Work over a range cut into parts that run at once: the calling thread
// takes the first part and a thread of its own each of the others.
#ifndef QUIVERN_PLATFORM_PARTS_H
#define QUIVERN_PLATFORM_PARTS_H

#include <cstddef>

// The most parts a range is cut into.
const size_t max_parts = 32;

// How many parts count items are worth cutting into with up to `threads`
// threads: a thread is started only for at least min_part items.
size_t parts_for(size_t count, size_t min_part, int threads);

// Runs part(arg, begin, end) over [0, count) cut into `parts` ranges of
// about the same size (1 to max_parts) and returns when all have run. A
// range whose thread the system cannot give is run by the caller, after
// its own. The parts must not throw and must touch disjoint data.
void run_in_parts(size_t count, size_t parts, void (*part)(void *arg, size_t begin, size_t end),
                  void *arg);

#endif
