/*
 * Splits a range into adjoining pieces and runs them on the calling thread and helper threads,
 * joining every helper before it returns.
 */
#include "platform/parts.h"

#include <exception>
#include <thread>

namespace {

// Where part i of count items cut into parts begins: the first count %
// parts parts have one item more than the others.
size_t part_begin(size_t count, size_t parts, size_t i)
{
    const size_t extra = count % parts;
    // 10 items in 4 parts begin at 0, 3, 6 and 8; i equal to parts gives count, the end of the
    // last part.
    return count / parts * i + (i < extra ? i : extra);
}

} // namespace

size_t parts_for(size_t count, size_t min_part, int threads)
{
    size_t parts = min_part == 0 ? count : count / min_part;
    // A thread count of zero or less sets no limit here, which leaves max_parts.
    if (threads > 0 && parts > static_cast<size_t>(threads)) parts = static_cast<size_t>(threads);
    if (parts > max_parts) parts = max_parts;
    return parts < 1 ? 1 : parts;
}

void run_in_parts(size_t count, size_t parts, void (*part)(void *arg, size_t begin, size_t end),
                  void *arg)
{
    if (parts < 1) parts = 1;
    if (parts > max_parts) parts = max_parts;
    std::thread helpers[max_parts];
    bool started[max_parts] = {};
    for (size_t i = 1; i < parts; ++i) {
        try {
            helpers[i] = std::thread(part, arg, part_begin(count, parts, i), part_begin(count, parts, i + 1));
            started[i] = true;
        } catch (const std::exception &) {
        }
    }
    part(arg, 0, part_begin(count, parts, 1));
    for (size_t i = 1; i < parts; ++i) {
        // A std::thread destroyed while joinable ends the program, so each one started is joined
        // before helpers goes out of scope.
        if (started[i])
            helpers[i].join();
        else
            part(arg, part_begin(count, parts, i), part_begin(count, parts, i + 1));
    }
}
