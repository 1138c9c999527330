/*
 * Counts scanned files and their bytes and redraws one status line on standard error as they grow.
 * start_progress comes first, since later calls measure time from its start_ms. Another line
 * written there goes between erase_progress and restore_progress, which takes the former's result.
 */
#include "output/progress.h"

#include "output/formatters.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

void draw(progress_line &p, uint64_t now_ms)
{
    char text[progress_text_max];
    size_t len = progress_text(p, now_ms, text);
    // Standard error is unbuffered: the line goes out in one write.
    std::fwrite(text, 1, len, stderr);
    p.shown = true;
    p.drawn_ms = now_ms;
}

} // namespace

uint64_t progress_clock_ms()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void start_progress(progress_line &p, bool enabled, uint64_t now_ms)
{
    p = progress_line();
    p.enabled = enabled;
    p.start_ms = now_ms;
}

bool progress_due(const progress_line &p, uint64_t now_ms)
{
    // The subtraction is unsigned, so a now_ms before start_ms would wrap to a huge wait and pass
    // the test.
    if (!p.enabled || now_ms - p.start_ms < progress_delay_ms) return false;
    return !p.shown || now_ms - p.drawn_ms >= progress_interval_ms;
}

void count_progress(progress_line &p, uint64_t size, uint64_t now_ms)
{
    ++p.files;
    // The sum stops at UINT64_MAX instead of wrapping.
    p.bytes += size < UINT64_MAX - p.bytes ? size : UINT64_MAX - p.bytes;
    if (progress_due(p, now_ms)) draw(p, now_ms);
}

size_t progress_text(const progress_line &p, uint64_t now_ms, char *out)
{
    char megabytes[megabytes_text_max + 1];
    format_megabytes(p.bytes, megabytes);
    // The rate scales quotient and remainder apart, to keep files * 1000 from overflowing: 2500
    // files in 2000 ms give 1000 + 250 = 1250.
    const uint64_t elapsed_ms = now_ms > p.start_ms ? now_ms - p.start_ms : 0;
    // A rate over less than a millisecond would be no rate: it is 0 then.
    const uint64_t rate = elapsed_ms == 0 ? 0 : p.files / elapsed_ms * 1000 +
                                                    p.files % elapsed_ms * 1000 / elapsed_ms;
    int n = std::snprintf(out, progress_text_max, "\rquivern: %llu files, %s, %llu files/s\x1b[K",
                          static_cast<unsigned long long>(p.files), megabytes,
                          static_cast<unsigned long long>(rate));
    return n < 0 ? 0 : static_cast<size_t>(n);
}

bool erase_progress(progress_line &p)
{
    if (!p.shown) return false;
    std::fputs("\r\x1b[K", stderr);
    // Unless restored, the line is redrawn by the next count past the delay, without waiting out
    // the interval.
    p.shown = false;
    return true;
}

void restore_progress(progress_line &p, bool was_shown)
{
    if (was_shown) draw(p, progress_clock_ms());
}
