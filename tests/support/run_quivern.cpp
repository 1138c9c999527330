#include "support/run_quivern.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

const char banner[] = "Quivern v1.2 - Standard MIDI File cataloguer\n\n";
const char listing_header[] =
    "Filename                     Size F #T  Time Midi Name\n"
    "----------------------------------------------------------------------------\n";

void open_raw_terminal(int &child_fd, int &parent_fd)
{
    parent_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (parent_fd < 0 || grantpt(parent_fd) || unlockpt(parent_fd))
        throw std::runtime_error("pty");
    child_fd = open(ptsname(parent_fd), O_RDWR | O_NOCTTY);
    struct termios t;
    tcgetattr(child_fd, &t);
    cfmakeraw(&t);
    tcsetattr(child_fd, TCSANOW, &t);
}

namespace {

// Opens the descriptor that the child's standard output will be, and the
// one the parent reads it from (-1 when nothing is read).
void open_stdout(stdout_kind kind, int &child_fd, int &parent_fd)
{
    child_fd = parent_fd = -1;
    int fds[2];
    switch (kind) {
    case stdout_kind::pipe:
    case stdout_kind::early_close:
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        parent_fd = fds[0];
        child_fd = fds[1];
        if (kind == stdout_kind::early_close) {
            close(parent_fd);
            parent_fd = -1;
        }
        break;
    case stdout_kind::dev_full:
        child_fd = open("/dev/full", O_WRONLY);
        break;
    case stdout_kind::closed:
        break;
    case stdout_kind::terminal:
        open_raw_terminal(child_fd, parent_fd);
        break;
    }
}

// Reads both streams until both are closed (or, for a terminal, until the
// child has exited and nothing more is buffered).
void collect(int out_fd, int err_fd, pid_t pid, run_result &r, int &wstatus)
{
    bool exited = false;
    char buf[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        struct pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        int n = poll(p, 2, exited ? 0 : 100);
        if (n < 0 && errno == EINTR) continue;
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = read(p[i].fd, buf, sizeof buf);
            if (got > 0) {
                (i == 0 ? r.out : r.err).append(buf, size_t(got));
                any = true;
            } else {
                close(p[i].fd);
                (i == 0 ? out_fd : err_fd) = -1;
            }
        }
        if (!exited && waitpid(pid, &wstatus, WNOHANG) == pid) exited = true;
        else if (exited && !any) break;   // a pty may never report hang-up
    }
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    if (!exited) waitpid(pid, &wstatus, 0);
}

// The read end of a pipe that already holds all of data and whose write
// end is closed, so the child reads data and then the end of the input
// without the parent feeding it while it collects the output.
int open_stdin(const std::string &data)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
#ifdef F_SETPIPE_SZ
    if (data.size() > 4096) fcntl(fds[1], F_SETPIPE_SZ, int(data.size()));
#endif
    // Writing more than the pipe holds would wait for a reader forever.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    ssize_t n = data.empty() ? 0 : write(fds[1], data.data(), data.size());
    close(fds[1]);
    if (n != ssize_t(data.size())) {
        close(fds[0]);
        throw std::runtime_error("standard input larger than a pipe holds");
    }
    return fds[0];
}

} // namespace

started_run start_program(const std::string &binary, const std::vector<std::string> &args,
                          const run_options &opts)
{
    int child_out, parent_out;
    open_stdout(opts.out, child_out, parent_out);
    int err_pipe[2];
    if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(binary.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int child_in = opts.in ? open_stdin(*opts.in) : open("/dev/null", O_RDONLY);

    // The environment is changed in the child alone; putenv keeps these
    // strings, which outlive the exec.
    std::vector<std::string> env = opts.env;

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        if (opts.in_closed) close(0); else dup2(child_in, 0);
        if (child_out >= 0) dup2(child_out, 1); else close(1);
        dup2(opts.err_to_out && child_out >= 0 ? child_out : err_pipe[1], 2);
        for (std::string &e : env) putenv(&e[0]);
        for (int fd = 3; fd < 256; ++fd) close(fd);
        signal(SIGPIPE, opts.sigpipe == run_options::sigpipe_ignored ? SIG_IGN : SIG_DFL);
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        sigprocmask(opts.sigpipe == run_options::sigpipe_blocked ? SIG_BLOCK : SIG_UNBLOCK,
                    &pipe_signal, nullptr);
        if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) _exit(126);
        if (opts.open_files > 0) {
            struct rlimit limit = {opts.open_files, opts.open_files};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
        }
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    if (child_out >= 0) close(child_out);
    close(child_in);
    close(err_pipe[1]);
    started_run run;
    run.pid = pid;
    run.out_fd = parent_out;
    run.err_fd = err_pipe[0];
    return run;
}

// A pipe holds its bytes in pages, and a large write does not fill the
// rest of a page that a short one began (the banner, when standard error
// shares the pipe): full is less than one page short of the capacity.
bool wait_for_full_pipe(const started_run &run)
{
    const int capacity = fcntl(run.out_fd, F_GETPIPE_SZ);
    const int page = int(sysconf(_SC_PAGESIZE));
    for (int waited = 0; waited < 10000; ++waited) {
        int queued = 0;
        if (ioctl(run.out_fd, FIONREAD, &queued) == 0 && queued > capacity - page) return true;
        usleep(1000);
    }
    return false;
}

run_result finish_program(started_run &run)
{
    run_result r;
    int wstatus = 0;
    collect(run.out_fd, run.err_fd, pid_t(run.pid), r, wstatus);
    run.out_fd = run.err_fd = run.pid = -1;
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
    return r;
}

namespace {

// Now and then wine ends a process at once, with status 1 and not a byte
// written, before the program itself has begun; no run of the program
// does that, as it writes its banner (or its help or version text) first.
// The wrappers that run a Windows build under wine end in "-wine".
bool ended_before_it_began(const std::string &binary, const run_result &r)
{
    const std::string tail = "-wine";
    bool under_wine = binary.size() > tail.size() &&
                      binary.compare(binary.size() - tail.size(), tail.size(), tail) == 0;
    return under_wine && r.status == 1 && r.signal == 0 && r.out.empty() && r.err.empty();
}

} // namespace

run_result run_program(const std::string &binary, const std::vector<std::string> &args,
                       const run_options &opts)
{
    started_run run = start_program(binary, args, opts);
    run_result r = finish_program(run);
    // Such a start is tried again, twice at most.
    for (int again = 0; again < 2 && ended_before_it_began(binary, r); ++again) {
        std::fprintf(stderr, "note: %s ended before it began; started again\n", binary.c_str());
        run = start_program(binary, args, opts);
        r = finish_program(run);
    }
    return r;
}

std::vector<std::string> with_jobs(int jobs, const std::vector<std::string> &args)
{
    std::vector<std::string> out = {"--jobs=" + std::to_string(jobs)};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

namespace {

// Up to 60 bytes from offset at, control bytes in hex.
std::string excerpt(const std::string &s, size_t at)
{
    std::string out;
    for (size_t i = at; i < s.size() && i < at + 60; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string stream_difference(const char *stream, const std::string &a, const std::string &b)
{
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return std::string(stream) + " differs from byte " + std::to_string(at) + " of " +
           std::to_string(a.size()) + " and " + std::to_string(b.size()) + ": \"" +
           excerpt(a, at) + "\" against \"" + excerpt(b, at) + "\"; ";
}

} // namespace

std::string run_difference(const run_result &a, const run_result &b)
{
    std::string d = stream_difference("standard output", a.out, b.out) +
                    stream_difference("standard error", a.err, b.err);
    if (a.status != b.status || a.signal != b.signal)
        d += "status " + std::to_string(a.status) + " (signal " + std::to_string(a.signal) +
             ") against " + std::to_string(b.status) + " (signal " + std::to_string(b.signal) +
             ")";
    return d;
}
