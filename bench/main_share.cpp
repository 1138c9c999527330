// Loaded into a timed program (LD_PRELOAD), writes one line at its exit:
// the wall time since it started, the CPU time of its main thread (the
// thread that calls exit) and of the whole process, in seconds, and the
// main thread's share of each, to the file MAIN_SHARE_OUT names (appended).
// bench/run.sh reads it for the main thread's share of the work.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double started = 0;

__attribute__((constructor)) void start() { started = seconds(CLOCK_MONOTONIC); }

__attribute__((destructor)) void finish()
{
    const char *path = std::getenv("MAIN_SHARE_OUT");
    if (!path) return;
    const double wall = seconds(CLOCK_MONOTONIC) - started;
    const double main_cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double all_cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    FILE *out = std::fopen(path, "a");
    if (!out) return;
    std::fprintf(out, "wall %.6f main %.6f process %.6f main_of_wall %.3f main_of_process %.3f\n", wall,
                 main_cpu, all_cpu, wall > 0 ? main_cpu / wall : 0, all_cpu > 0 ? main_cpu / all_cpu : 0);
    std::fclose(out);
}

} // namespace
