// The progress line: drawn on standard error when it is a terminal and
// standard output is not, once the run has gone on for a second; erased
// before every other line of standard error and at the end. The runs take
// their paths from standard input, which the test holds back for a while,
// so that a run goes on past the second whatever the machine's speed.
#include "support/e2e.h"
#include "support/fixtures.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace midi;

// Where a standard stream of the program goes.
enum class stream_kind { pipe, terminal };

struct slow_run {
    std::vector<std::string> args;
    stream_kind out = stream_kind::pipe;
    stream_kind err = stream_kind::terminal;
    std::string first;   // standard input at once
    int pause_ms = 0;    // then nothing for this long
    std::string rest;    // then this, and its end
};

// The two ends of a stream: a pipe, or a pseudo-terminal in raw mode (no
// "\n" turned into "\r\n"), of which the test reads the master side.
void open_stream(stream_kind kind, int &child_fd, int &parent_fd)
{
    if (kind == stream_kind::pipe) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        parent_fd = fds[0];
        child_fd = fds[1];
        return;
    }
    open_raw_terminal(child_fd, parent_fd);
}

// Reads what is there on the streams still open, for up to wait_ms.
void read_some(int fds[2], std::string *into[2], int wait_ms)
{
    struct pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (poll(p, 2, wait_ms) <= 0) return;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t got = read(fds[i], buf, sizeof buf);
        if (got > 0) {
            into[i]->append(buf, size_t(got));
        } else {
            // A pipe at its end, or a terminal whose last user has gone
            // (EIO).
            close(fds[i]);
            fds[i] = -1;
        }
    }
}

run_result run_slowly(const temp_dir &dir, const slow_run &s)
{
    int out_child, out_parent, err_child, err_parent, in[2];
    open_stream(s.out, out_child, out_parent);
    open_stream(s.err, err_child, err_parent);
    if (pipe(in) != 0) throw std::runtime_error("pipe");
    std::vector<char *> argv;
    std::string binary = quivern_binary();
    argv.push_back(&binary[0]);
    std::vector<std::string> args = s.args;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out_child, 1);
        dup2(err_child, 2);
        for (int fd = 3; fd < 256; ++fd) close(fd);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out_child);
    close(err_child);
    run_result r;
    int fds[2] = {out_parent, err_parent};
    std::string *into[2] = {&r.out, &r.err};
    if (write(in[1], s.first.data(), s.first.size()) != ssize_t(s.first.size()))
        throw std::runtime_error("write");
    for (int waited = 0; waited < s.pause_ms; waited += 10) read_some(fds, into, 10);
    if (write(in[1], s.rest.data(), s.rest.size()) != ssize_t(s.rest.size()))
        throw std::runtime_error("write");
    close(in[1]);
    int wstatus = 0;
    bool exited = false;
    while (fds[0] >= 0 || fds[1] >= 0) {
        read_some(fds, into, 50);
        if (!exited && waitpid(pid, &wstatus, WNOHANG) == pid) {
            exited = true;
            // Whatever the program wrote is in the streams by now; a
            // terminal may never report its end.
            for (int i = 0; i < 20 && (fds[0] >= 0 || fds[1] >= 0); ++i) read_some(fds, into, 10);
            break;
        }
    }
    for (int fd : fds)
        if (fd >= 0) close(fd);
    if (!exited) waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return r;
}

const std::string draw_pattern = "\\rquivern: (\\d+) files, (\\d+)\\.\\d MB, \\d+ files/s\\x1b\\[K";
const std::string erase = "\r\x1b[K";

// Standard error with every drawing of the progress line and every
// erasure taken out: what a log would hold.
std::string without_progress(const std::string &err)
{
    std::string out = std::regex_replace(err, std::regex(draw_pattern), "");
    for (size_t at; (at = out.find(erase)) != std::string::npos;) out.erase(at, erase.size());
    return out;
}

// The files counted by each drawing of the line, in order.
std::vector<int> drawn_counts(const std::string &err)
{
    std::vector<int> counts;
    const std::regex draw(draw_pattern);
    for (auto it = std::sregex_iterator(err.begin(), err.end(), draw); it != std::sregex_iterator();
         ++it)
        counts.push_back(std::stoi((*it)[1]));
    return counts;
}

bytes nul_list(std::initializer_list<std::string> paths)
{
    bytes list;
    for (const std::string &p : paths) list += p + '\0';
    return list;
}

struct progress_case {
    const char *what;
    slow_run run;
    bool drawn;              // the line is drawn at all
    std::string err;         // standard error without the line
    int status;
};

TEST(Progress, DrawnOnATerminalOnlyAndErased)
{
    temp_dir dir;
    for (const char *name : {"a.mid", "b.mid", "c.mid"}) dir.write(name, one_second_file);
    const std::string first = nul_list({"a.mid"});
    const std::string rest = nul_list({"b.mid", "missing.mid", "c.mid"});
    const std::string message = "quivern: missing.mid: No such file or directory\n";
    const std::string listed = std::string(listing_header) + ".:\n" +
                               one_second_line("a        mid") + one_second_line("b        mid") +
                               one_second_line("c        mid");
    const std::vector<std::string> list = {"--files0-from=-"};
    auto with = [&](std::vector<std::string> before) {
        before.insert(before.end(), list.begin(), list.end());
        return before;
    };
    const progress_case cases[] = {
        {"standard error a terminal, standard output a pipe",
         {list, stream_kind::pipe, stream_kind::terminal, first, 1300, rest}, true,
         banner + message, 1},
        {"the same with several jobs",
         {with({"--jobs=4"}), stream_kind::pipe, stream_kind::terminal, first, 1300, rest},
         true, banner + message, 1},
        {"standard error a pipe: not a byte of it",
         {list, stream_kind::pipe, stream_kind::pipe, first, 1300, rest}, false,
         banner + message, 1},
        {"standard output a terminal too: it would be in the way",
         {list, stream_kind::terminal, stream_kind::terminal, first, 1300, rest}, false,
         banner + message, 1},
        {"--quiet", {with({"--quiet"}), stream_kind::pipe, stream_kind::terminal, first, 1300, rest},
         false, message, 1},
        {"a run shorter than a second", {list, stream_kind::pipe, stream_kind::terminal,
                                         first + rest, 0, ""},
         false, banner + message, 1},
    };
    for (const progress_case &c : cases) {
        const auto began = std::chrono::steady_clock::now();
        run_result r = run_slowly(dir, c.run);
        const auto took = std::chrono::steady_clock::now() - began;
        // A run that is to end within the second may not, on a machine
        // busy enough; then it says nothing about the second.
        if (c.run.pause_ms == 0 && took >= std::chrono::milliseconds(900)) {
            std::fprintf(stderr, "note: %s took %lld ms; not checked\n", c.what,
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            continue;
        }
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(visible(without_progress(r.err)), visible(c.err)) << c.what;
        if (c.run.out == stream_kind::pipe) {
            EXPECT_EQ(visible(r.out), visible(listed)) << c.what;
        }
        std::vector<int> counts = drawn_counts(r.err);
        if (!c.drawn) {
            EXPECT_EQ(visible(r.err), visible(c.err)) << c.what;
            continue;
        }
        ASSERT_FALSE(counts.empty()) << c.what << ": " << visible(r.err);
        // Only files read after the pause are drawn, never more than the
        // run reads, and the counts never go back.
        EXPECT_GE(counts.front(), 1) << c.what;
        EXPECT_LE(counts.back(), 3) << c.what;
        for (size_t i = 1; i < counts.size(); ++i) EXPECT_GE(counts[i], counts[i - 1]) << c.what;
        // The message stands on a line of its own: the line is erased
        // before it and drawn again after it; the run ends with it erased.
        const size_t at = r.err.find(message);
        ASSERT_NE(at, std::string::npos) << c.what;
        EXPECT_EQ(r.err.compare(at - erase.size(), erase.size(), erase), 0)
            << c.what << ": " << visible(r.err);
        EXPECT_TRUE(std::regex_search(r.err.substr(at + message.size(), 64),
                                      std::regex("^" + draw_pattern)))
            << c.what << ": " << visible(r.err);
        EXPECT_EQ(r.err.compare(r.err.size() - erase.size(), erase.size(), erase), 0)
            << c.what << ": " << visible(r.err);
    }
}

// With one job the run is the same every time up to the rate: the first
// file is read before the pause, the second after it draws the line.
TEST(Progress, WhatOneJobDraws)
{
    temp_dir dir;
    for (const char *name : {"a.mid", "b.mid"}) dir.write(name, one_second_file);
    run_result r = run_slowly(dir, {{"-h", "--files0-from=-"}, stream_kind::pipe,
                                    stream_kind::terminal, nul_list({"a.mid"}), 1300,
                                    nul_list({"b.mid", "gone.mid"})});
    const std::regex expected(
        std::string(banner) +
        "\\rquivern: 2 files, 0\\.0 MB, [01] files/s\\x1b\\[K"   // b.mid, after 1.3 s
        "\\r\\x1b\\[Kquivern: gone\\.mid: No such file or directory\\n"
        "\\rquivern: 2 files, 0\\.0 MB, [01] files/s\\x1b\\[K"   // drawn again
        "\\r\\x1b\\[K");                                          // the end
    EXPECT_TRUE(std::regex_match(r.err, expected)) << visible(r.err);
    EXPECT_EQ(r.status, 1);
}

} // namespace
