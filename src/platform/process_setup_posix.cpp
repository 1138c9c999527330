#include "platform/process_setup.h"

#include "platform/descriptors.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __APPLE__
#include <climits>
#endif

namespace {

// A standard descriptor that the parent left closed would be taken by the
// first file the run opens, whose bytes would then be read as the list of
// files, or receive the listing. It is taken instead by /dev/null opened
// the other way round, so that reading standard input or writing standard
// output still fails as on a closed descriptor (EBADF).
void hold_closed_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

void raise_open_file_limit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    rlim_t wanted = limit.rlim_max;
#ifdef __APPLE__
    // macOS reports an unlimited hard limit but refuses more than OPEN_MAX.
    if (wanted == RLIM_INFINITY || wanted > OPEN_MAX) wanted = OPEN_MAX;
#endif
    if (wanted <= limit.rlim_cur) return;
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace

// POSIX systems pass the arguments as bytes and never translate output.
void setup_process(int &, char **&)
{
    hold_closed_standard_descriptors();
    raise_open_file_limit();
}

size_t open_file_limit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return size_t(limit.rlim_cur);
}

bool error_terminal_takes_escapes() { return true; }
