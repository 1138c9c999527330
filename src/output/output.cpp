#include "output/output.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#define quivern_isatty _isatty
#else
#include <signal.h>
#include <fcntl.h>
#include <unistd.h>
#define quivern_isatty isatty
#endif

namespace {

// Standard output's buffer when it is no terminal. It belongs to the C
// library's stream, which is one for the process, and must outlive main.
char stdout_buffer[1 << 16];

// A standard descriptor that was closed is filled with /dev/null opened
// for reading only, so that no file the run opens takes its number, and a
// write to a closed standard output still fails, as it must.
void fill_closed_descriptors()
{
#if !defined(_WIN32)
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            if (open("/dev/null", O_RDONLY) < 0) return;
#endif
}

} // namespace

void init_output(output_setup &setup)
{
    fill_closed_descriptors();
#if defined(SIGPIPE)
    // A reader that closes the pipe early ends the run, as for any filter,
    // whatever the parent left: an ignored or a blocked SIGPIPE would turn
    // it into a write error. Threads started later inherit the mask.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe_signal, nullptr);
#endif
    setup.terminal = quivern_isatty(1) != 0;
    setup.error_terminal = quivern_isatty(2) != 0;
    if (!setup.terminal) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

void write_failed(int error)
{
    std::fprintf(stderr, "quivern: write error: %s\n", std::strerror(error));
    std::fflush(stderr);
    std::_Exit(2);
}

void out_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    errno = 0;
    int n = std::vprintf(format, args);
    int error = errno;
    va_end(args);
    if (n < 0) write_failed(error ? error : EIO);
}

namespace {
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }
}

const char *shown_text(const char *text, bool terminal, std::string &scratch)
{
    if (!terminal) return text;
    const char *p = text;
    while (*p && !is_control(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return text;
    scratch.assign(text);
    for (char &c : scratch)
        if (is_control(static_cast<unsigned char>(c))) c = '?';
    return scratch.c_str();
}

void make_shown(char *text, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (is_control(static_cast<unsigned char>(text[i]))) text[i] = '?';
}

int write_shown(const char *data, size_t len, bool terminal)
{
    char part[256];
    while (len > 0) {
        size_t n = len < sizeof part ? len : sizeof part;
        std::memcpy(part, data, n);
        if (terminal) make_shown(part, n);
        errno = 0;
        if (std::fwrite(part, 1, n, stdout) != n) return errno ? errno : EIO;
        data += n;
        len -= n;
    }
    return 0;
}

void write_error_text(const char *text, bool error_terminal)
{
    char part[256];
    for (size_t len = std::strlen(text); len > 0;) {
        size_t n = len < sizeof part ? len : sizeof part;
        std::memcpy(part, text, n);
        if (error_terminal) make_shown(part, n);
        std::fwrite(part, 1, n, stderr);
        text += n;
        len -= n;
    }
}

int report_line(const char *subject, const char *reason, bool error_terminal, bool flush_first)
{
    int error = flush_first ? flush_output() : 0;
    std::fputs("quivern: ", stderr);
    write_error_text(subject, error_terminal);
    std::fprintf(stderr, ": %s\n", reason);
    return error;
}

int flush_output()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno ? errno : EIO;
    return 0;
}

int finish_output()
{
    int error = flush_output();
    if (error) write_failed(error);
    return 0;
}
