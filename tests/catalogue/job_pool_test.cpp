// The job pool: whatever the number of jobs and however long each task
// takes, the results come back in the order the tasks were made, no more
// tasks run or wait than the bound allows, and a stop ends the run
// without a hang.
#include "catalogue/job_pool.h"

#include "output/file_output.h"
#include "support/failing_allocation.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct number_task {
    int index = -1;
    int sleep_us = 0;
    uint64_t value = 0;
    std::thread::id ran_on;
};

uint64_t value_of(int index)
{
    return static_cast<uint64_t>(index) * 2654435761u + 17;
}

// A run of count tasks of random durations, stopped by the consumer after
// task stop_at (none when negative), and what was seen of it.
struct trial {
    int count;
    int stop_at = -1;
    std::vector<int> sleeps;

    int made = 0;
    int in_flight_max = 0;
    std::vector<int> consumed;
    std::vector<std::thread::id> ran_on;
    bool values_right = true;
    std::atomic<int> running{0};
    std::atomic<int> running_max{0};
    std::atomic<int> runs{0};

    explicit trial(int n, unsigned seed, int max_sleep_us = 300) : count(n)
    {
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> sleep(0, max_sleep_us);
        for (int i = 0; i < n; ++i) sleeps.push_back(sleep(gen));
    }

    bool produce(number_task &t)
    {
        if (made == count) return false;
        t.index = made;
        t.sleep_us = sleeps[size_t(made)];
        t.value = 0;
        ++made;
        int in_flight = made - static_cast<int>(consumed.size());
        if (in_flight > in_flight_max) in_flight_max = in_flight;
        return true;
    }

    void run(number_task &t)
    {
        int now = ++running;
        int seen = running_max.load();
        while (now > seen && !running_max.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(t.sleep_us));
        t.value = value_of(t.index);
        t.ran_on = std::this_thread::get_id();
        ++runs;
        --running;
    }

    bool consume(number_task &t)
    {
        consumed.push_back(t.index);
        ran_on.push_back(t.ran_on);
        if (t.value != value_of(t.index)) values_right = false;
        return t.index != stop_at;
    }

    bool go(const pool_settings &settings)
    {
        return run_jobs<number_task>(
            settings, [this](number_task &t) { return produce(t); },
            [this](number_task &t) { run(t); }, [this](number_task &t) { return consume(t); });
    }

    std::vector<int> first(int n) const
    {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        return v;
    }

    bool ran_on_main_thread_only() const
    {
        for (std::thread::id id : ran_on)
            if (id != std::this_thread::get_id()) return false;
        return true;
    }

    bool ran_on_workers_only() const
    {
        for (std::thread::id id : ran_on)
            if (id == std::this_thread::get_id()) return false;
        return true;
    }
};

// Counts the threads started, and fails every start after the first
// `allowed` with the error std::thread gives when the system has no thread.
struct thread_count {
    std::atomic<int> started{0};
    int allowed = max_jobs;
};

std::thread counting_start(void (*body)(void *), void *arg, void *context)
{
    thread_count &count = *static_cast<thread_count *>(context);
    if (count.started == count.allowed)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++count.started;
    return start_thread(body, arg, nullptr);
}

struct counted_settings {
    thread_count count;
    pool_settings settings;
    counted_settings(int jobs, int allowed)
    {
        count.allowed = allowed;
        settings.jobs = jobs;
        settings.start = counting_start;
        settings.start_context = &count;
    }
};

// Makes count tasks, numbered from 0.
template <class Task>
struct numbered_tasks {
    int count;
    int made = 0;
    bool operator()(Task &t)
    {
        if (made == count) return false;
        t.index = made++;
        return true;
    }
};

struct order_case {
    int jobs;
    int tasks;
};

TEST(JobPool, ResultsComeBackInTheOrderMade)
{
    const order_case cases[] = {
        {1, 100}, {2, 200}, {8, 300}, {64, 600}, {1024, 300},
        {64, 3},      // more jobs than tasks
        {8, 1},
        {1, 0}, {8, 0},   // no task at all
    };
    unsigned seed = 1;
    for (const order_case &c : cases) {
        std::string what = std::to_string(c.jobs) + " jobs, " + std::to_string(c.tasks) + " tasks";
        counted_settings s(c.jobs, max_jobs);
        trial t(c.tasks, seed++);
        EXPECT_TRUE(t.go(s.settings)) << what;
        EXPECT_EQ(t.consumed, t.first(c.tasks)) << what;
        EXPECT_TRUE(t.values_right) << what;
        EXPECT_EQ(t.runs.load(), c.tasks) << what;
        EXPECT_LE(t.running_max.load(), c.jobs) << what;
        // A thread for each task at most, and none for one job.
        EXPECT_LE(s.count.started.load(), c.jobs == 1 ? 0 : c.tasks) << what;
        if (c.jobs == 1) {
            EXPECT_LE(t.in_flight_max, 1) << what;
            EXPECT_TRUE(t.ran_on_main_thread_only()) << what;
        } else {
            EXPECT_LE(t.in_flight_max, pool_lookahead_per_job * c.jobs + pool_lookahead) << what;
            EXPECT_TRUE(t.ran_on_workers_only()) << what;
        }
    }
}

TEST(JobPool, ManyJobsRunAtOnce)
{
    // Tasks that wait for each other: with 4 jobs, 4 run together. Each
    // waits until all 4 have begun, or gives up after a long while so that
    // a pool that runs fewer fails instead of hanging.
    std::mutex lock;
    std::condition_variable all_begun;
    int begun = 0;
    bool together = true;
    pool_settings settings;
    settings.jobs = 4;
    bool finished = run_jobs<number_task>(
        settings, numbered_tasks<number_task>{4},
        [&](number_task &) {
            std::unique_lock<std::mutex> hold(lock);
            ++begun;
            all_begun.notify_all();
            if (!all_begun.wait_for(hold, std::chrono::seconds(30), [&] { return begun == 4; }))
                together = false;
        },
        [&](number_task &) { return true; });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(together);
}

TEST(JobPool, TheOldestResultGoesOutWhileLaterTasksRun)
{
    // Task 1 cannot end before task 0 has been consumed: a pool that
    // waited for later tasks before handing out earlier ones would stall
    // here (and the task gives up after a long while, failing the test).
    for (int jobs : {2, 3, 8}) {
        std::mutex lock;
        std::condition_variable first_out;
        bool first_consumed = false;
        bool waited_in_vain = false;
        std::vector<int> consumed;
        pool_settings settings;
        settings.jobs = jobs;
        bool finished = run_jobs<number_task>(
            settings, numbered_tasks<number_task>{2},
            [&](number_task &t) {
                if (t.index != 1) return;
                std::unique_lock<std::mutex> hold(lock);
                if (!first_out.wait_for(hold, std::chrono::seconds(30), [&] { return first_consumed; }))
                    waited_in_vain = true;
            },
            [&](number_task &t) {
                consumed.push_back(t.index);
                std::lock_guard<std::mutex> hold(lock);
                if (t.index == 0) first_consumed = true;
                first_out.notify_all();
                return true;
            });
        EXPECT_TRUE(finished) << jobs << " jobs";
        EXPECT_FALSE(waited_in_vain) << jobs << " jobs";
        EXPECT_EQ(consumed, (std::vector<int>{0, 1})) << jobs << " jobs";
    }
}

TEST(JobPool, TasksBehindOneThatWaitsAreRunByTheOtherWorkers)
{
    // Once every worker has started and gone to sleep between quick
    // tasks, task 40 waits for task 43, which only another worker can run:
    // a pool that left the tasks after 40 for the worker running it, and
    // woke none of the sleeping ones, would stall here (the task gives up
    // after a long while, failing the test).
    for (int jobs : {2, 4, 8}) {
        std::mutex lock;
        std::condition_variable later_ran;
        bool ran_43 = false;
        bool waited_in_vain = false;
        pool_settings settings;
        settings.jobs = jobs;
        bool finished = run_jobs<number_task>(
            settings, numbered_tasks<number_task>{60},
            [&](number_task &t) {
                std::unique_lock<std::mutex> hold(lock);
                if (t.index == 43) {
                    ran_43 = true;
                    later_ran.notify_all();
                } else if (t.index == 40 &&
                           !later_ran.wait_for(hold, std::chrono::seconds(30), [&] { return ran_43; })) {
                    waited_in_vain = true;
                }
            },
            [&](number_task &) { return true; });
        EXPECT_TRUE(finished) << jobs << " jobs";
        EXPECT_FALSE(waited_in_vain) << jobs << " jobs";
    }
}

struct burst_case {
    int jobs;
    int tasks;
    int burst;      // tasks made one after another, then a pause
    int pause_us;   // longer than a worker spins: the idle ones fall asleep
};

TEST(JobPool, WorkersThatFellAsleepWakeForTheNextTasks)
{
    // Tasks of no length in bursts: between two bursts every worker runs
    // out of work and sleeps, and the next burst must wake enough of them
    // (a task left behind with every worker asleep would hang the run).
    // Tasks made one by one with pauses (bursts of 1) wake a sleeper for
    // each task; long bursts find workers still spinning.
    const burst_case cases[] = {
        {2, 400, 1, 300}, {2, 400, 7, 300}, {4, 600, 3, 1000}, {8, 2000, 50, 500},
        {15, 3000, 200, 2000}, {64, 1000, 10, 300}, {64, 3000, 1000, 3000},
    };
    unsigned seed = 500;
    for (const burst_case &c : cases) {
        std::string what = std::to_string(c.jobs) + " jobs, bursts of " + std::to_string(c.burst);
        trial t(c.tasks, seed++, 0);
        pool_settings settings;
        settings.jobs = c.jobs;
        bool finished = run_jobs<number_task>(
            settings,
            [&](number_task &task) {
                if (t.made > 0 && t.made % c.burst == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(c.pause_us));
                return t.produce(task);
            },
            [&](number_task &task) { t.run(task); }, [&](number_task &task) { return t.consume(task); });
        EXPECT_TRUE(finished) << what;
        EXPECT_EQ(t.consumed, t.first(c.tasks)) << what;
        EXPECT_TRUE(t.values_right) << what;
        EXPECT_EQ(t.runs.load(), c.tasks) << what;   // each task run once, by one worker
        EXPECT_LE(t.running_max.load(), c.jobs) << what;
    }
}

TEST(JobPool, TasksOfNoLengthAreEachRunOnce)
{
    // Workers that claim tasks as fast as they are made, and spin for the
    // next: no task is taken twice or skipped, whatever the number of
    // workers that race for it.
    for (int jobs : {2, 3, 8, 15, 100}) {
        trial t(20000, unsigned(600 + jobs), 0);
        pool_settings settings;
        settings.jobs = jobs;
        EXPECT_TRUE(t.go(settings)) << jobs << " jobs";
        EXPECT_EQ(t.consumed, t.first(20000)) << jobs << " jobs";
        EXPECT_TRUE(t.values_right) << jobs << " jobs";
        EXPECT_EQ(t.runs.load(), 20000) << jobs << " jobs";
        EXPECT_TRUE(t.ran_on_workers_only()) << jobs << " jobs";
    }
}

struct stop_case {
    int jobs;
    int tasks;
    int stop_at;
};

TEST(JobPool, AConsumerThatStopsEndsTheRun)
{
    const stop_case cases[] = {
        {1, 50, 0}, {1, 50, 20}, {2, 50, 0}, {2, 50, 10}, {8, 200, 100},
        {8, 200, 199}, {64, 300, 5}, {64, 300, 299},
    };
    unsigned seed = 100;
    for (const stop_case &c : cases) {
        std::string what = std::to_string(c.jobs) + " jobs, stop after task " + std::to_string(c.stop_at);
        trial t(c.tasks, seed++);
        t.stop_at = c.stop_at;
        pool_settings settings;
        settings.jobs = c.jobs;
        EXPECT_FALSE(t.go(settings)) << what;
        EXPECT_EQ(t.consumed, t.first(c.stop_at + 1)) << what;
        EXPECT_TRUE(t.values_right) << what;
        // Nothing is made far beyond the stop, and nothing runs on once
        // the pool has returned.
        EXPECT_LE(t.made, c.stop_at + 1 + pool_lookahead_per_job * c.jobs + pool_lookahead) << what;
        EXPECT_EQ(t.running.load(), 0) << what;
        int runs = t.runs.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(t.runs.load(), runs) << what;
    }
}

struct failing_start_case {
    int jobs;
    int threads_allowed;
};

TEST(JobPool, FewerThreadsThanAskedForStillRunEveryTask)
{
    const failing_start_case cases[] = {{8, 0}, {8, 1}, {8, 3}, {64, 7}, {2, 0}, {2, 1}};
    unsigned seed = 200;
    for (const failing_start_case &c : cases) {
        std::string what = std::to_string(c.jobs) + " jobs, " + std::to_string(c.threads_allowed) +
                           " threads to be had";
        counted_settings s(c.jobs, c.threads_allowed);
        trial t(150, seed++);
        EXPECT_TRUE(t.go(s.settings)) << what;
        EXPECT_EQ(t.consumed, t.first(150)) << what;
        EXPECT_TRUE(t.values_right) << what;
        EXPECT_EQ(s.count.started.load(), c.threads_allowed) << what;
        EXPECT_LE(t.running_max.load(), c.threads_allowed == 0 ? 1 : c.threads_allowed) << what;
        if (c.threads_allowed == 0)
            EXPECT_TRUE(t.ran_on_main_thread_only()) << what;
        else
            EXPECT_TRUE(t.ran_on_workers_only()) << what;
    }
}

TEST(JobPool, WithoutStorageForThePoolOneJobRunsEverything)
{
    // The pool asks for its slot marks, its tasks and its threads, in turn.
    for (int failing : {1, 2, 3}) {
        trial t(40, unsigned(300 + failing));
        pool_settings settings;
        settings.jobs = 8;
        bool finished;
        {
            failing_allocations fail({failing});
            finished = t.go(settings);
        }
        EXPECT_TRUE(finished) << "allocation " << failing;
        EXPECT_EQ(t.consumed, t.first(40)) << "allocation " << failing;
        EXPECT_TRUE(t.ran_on_main_thread_only()) << "allocation " << failing;
    }
}

TEST(JobPool, JobsOutOfRangeAreTakenToTheNearestLimit)
{
    for (int jobs : {0, -3, max_jobs + 1, 1 << 30}) {
        counted_settings s(jobs, max_jobs);
        trial t(5, 400);
        EXPECT_TRUE(t.go(s.settings)) << jobs;
        EXPECT_EQ(t.consumed, t.first(5)) << jobs;
        EXPECT_LE(t.running_max.load(), max_jobs) << jobs;
        if (jobs < 1)
            EXPECT_TRUE(t.ran_on_main_thread_only()) << jobs;
        else
            EXPECT_TRUE(t.ran_on_workers_only()) << jobs;
    }
}

// What a file's task will be: output made on a worker, written on the
// main thread, through the temporary file when it outgrows the budget.
struct output_task {
    int index = -1;
    file_output out;
};

std::string output_text(int index)
{
    // Some files far beyond the budget, most small.
    size_t lines = index % 13 == 3 ? output_budget / 16 + 3 : size_t(index % 5);
    std::string s;
    for (size_t i = 0; i < lines; ++i)
        s += "  file " + std::to_string(index) + " line " + std::to_string(i) + "\n";
    return s;
}

TEST(JobPool, FilesOutputsComeOutWholeAndInOrder)
{
    std::string expected;
    for (int i = 0; i < 60; ++i) expected += "listing " + std::to_string(i) + "\n" + output_text(i);
    for (int jobs : {1, 3, 8}) {
        stream_ptr stream = temporary_stream();
        ASSERT_NE(stream, nullptr);
        FILE *to = stream.get();
        bool written = true;
        pool_settings settings;
        settings.jobs = jobs;
        bool finished = run_jobs<output_task>(
            settings, numbered_tasks<output_task>{60},
            [](output_task &t) {
                std::string body = output_text(t.index);
                for (size_t at = 0; at < body.size();) {
                    size_t end = body.find('\n', at) + 1;
                    append_body(t.out, body.data() + at, end - at);
                    at = end;
                }
                std::string listing = "listing " + std::to_string(t.index) + "\n";
                append_head(t.out, listing.data(), listing.size());
            },
            [&](output_task &t) {
                if (write_out(t.out, to) != 0) written = false;
                return true;
            });
        EXPECT_TRUE(finished) << jobs << " jobs";
        EXPECT_TRUE(written) << jobs << " jobs";
        const std::string got = stream_text(to);
        EXPECT_TRUE(got == expected) << jobs << " jobs: " << got.size() << " bytes of " << expected.size();
    }
}

} // namespace
