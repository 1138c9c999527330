// Work cut into parts that run at once: every item is visited once, on as
// many threads as asked, and the sizes a directory search takes on several
// threads are those it takes on one. In suites named Jobs..., so that the
// thread sanitizer runs them.
#include "platform/dir_search.h"
#include "platform/parts.h"
#include "platform/search_walk.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct visits {
    std::vector<std::atomic<int>> counts;
    std::mutex lock;
    std::set<std::thread::id> threads;
    explicit visits(size_t n) : counts(n) {}
};

void visit(void *arg, size_t begin, size_t end)
{
    visits &v = *static_cast<visits *>(arg);
    for (size_t i = begin; i < end; ++i) v.counts[i].fetch_add(1);
    std::lock_guard<std::mutex> hold(v.lock);
    v.threads.insert(std::this_thread::get_id());
}

TEST(JobsParts, EveryItemIsVisitedOnceOnTheThreadsAskedFor)
{
    const struct {
        size_t count, parts, threads;
    } cases[] = {
        {0, 1, 1}, {1, 1, 1}, {10, 3, 3}, {7, 7, 7}, {100, 8, 8}, {101, max_parts, max_parts},
        // More parts than allowed are taken to the limit.
        {1000, max_parts + 5, max_parts},
    };
    for (const auto &c : cases) {
        visits v(c.count);
        run_in_parts(c.count, c.parts, visit, &v);
        for (size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(v.counts[i].load(), 1) << c.count << " items in " << c.parts << ", item " << i;
        }
        if (c.count >= c.parts) {
            EXPECT_EQ(v.threads.size(), c.threads) << c.count << " in " << c.parts;
        }
    }
}

TEST(JobsParts, ThreadsOnlyForEnoughItems)
{
    const struct {
        size_t count, min_part;
        int threads;
        size_t parts;
    } cases[] = {
        {0, 256, 8, 1},     {255, 256, 8, 1},  {512, 256, 8, 2}, {100000, 256, 8, 8},
        {100000, 256, 1, 1}, {100000, 256, 1024, max_parts},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parts_for(c.count, c.min_part, c.threads), c.parts)
            << c.count << " items, " << c.threads << " threads";
    }
}

TEST(JobsSearch, SizesTakenOnSeveralThreadsAreThoseOfOne)
{
    // Enough matches for several threads, with what is not a regular file
    // among them: a directory, a FIFO, a broken link and a link to a file.
    temp_dir dir;
    const std::string root = dir.path() + "/";
    for (int i = 0; i < 1500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04d.mid", i);
        dir.write(name, std::string(static_cast<size_t>(i % 97), 'x'));
    }
    dir.mkdir("d.mid");
    ASSERT_EQ(mkfifo((root + "p.mid").c_str(), 0644), 0);
    ASSERT_EQ(symlink("none", (root + "b.mid").c_str()), 0);
    ASSERT_EQ(symlink("f0005.mid", (root + "l.mid").c_str()), 0);
    dir_search s;
    search_settings one;
    walk_result expected = walk(s, root, "*.mid", one);
    ASSERT_EQ(expected.items.size(), 1501u);
    EXPECT_EQ(expected.items[1500], "l.mid 5");
    for (int threads : {2, 8, 1024}) {
        search_settings several;
        several.threads = threads;
        walk_result r = walk(s, root, "*.mid", several);
        EXPECT_EQ(r.items, expected.items) << threads << " threads";
        EXPECT_EQ(r.outcome, expected.outcome) << threads << " threads";
    }
}

} // namespace
