// The share of the output budget each task of a run gets: the tasks a run
// keeps at once hold no more than one budget a job, and a file's output
// past its share goes to the temporary file.
#include "catalogue/file_task.h"
#include "catalogue/job_pool.h"
#include "catalogue/run_budgets.h"
#include "support/streams.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

size_t task_budget(int jobs) { return plan_budgets(jobs, false, stdout).share; }

TEST(TaskBudget, TasksAtOnceKeepNoMoreThanTheJobsBudgets)
{
    const size_t least = output_budget < 65536 ? output_budget : 65536;
    EXPECT_EQ(task_budget(1), output_budget);    // one task: the whole budget
    for (int jobs : {2, 3, 4, 8, 15, 64, 1024}) {
        size_t b = task_budget(jobs);
        EXPECT_LE(b, output_budget) << jobs;
        EXPECT_GE(b, least) << jobs;
        if (b > least) {
            EXPECT_LE(pool_slots(jobs) * b, size_t(jobs) * output_budget) << jobs;
        }
    }
    if (output_budget == 4194304) {
        // 8 jobs keep 34 tasks: 4 MiB / 34, rounded down, times 8
        EXPECT_EQ(task_budget(8), 986888u);
    }
}

// The tasks a run keeps at once, each with everything it may hold open,
// fit under the limit of open files with the run's own.
TEST(TaskBudget, JobsThatTheDescriptorsCanServe)
{
    struct jobs_case {
        int jobs;
        size_t open_files;
        task_output output;
        int kept;
    };
    const task_output listing = task_output::listing, table = task_output::table,
                      record = task_output::record;
    const jobs_case cases[] = {
        {1, 20, listing, 1},        // one job whatever the limit
        {256, 64, listing, 3},      // 14 tasks of 3 and 16: 58
        {256, 64, table, 2},        // 10 tasks of 4 and 16: 56
        {256, 64, record, 1},       // 2 jobs keep 10 tasks of 6 and 16: 76
        {256, 1024, listing, 83},   // 334 tasks of 3 and 16: 1018
        {256, 1024, table, 62},     // 250 tasks of 4 and 16: 1016
        {256, 1024, record, 41},    // 166 tasks of 6 and 16: 1012
        {1024, 1048576, record, 1024},
        {8, 4096, record, 8},
        {8, 4096, table, 8},
    };
    for (const jobs_case &c : cases) {
        int kept = jobs_within(c.jobs, c.open_files, c.output);
        EXPECT_EQ(kept, c.kept) << c.jobs << " jobs, " << c.open_files << " files";
        if (kept > 1) {
            EXPECT_LE(pool_slots(kept) * descriptors_per_task(c.output) + descriptors_of_run,
                      c.open_files);
        }
        if (kept < c.jobs) {
            EXPECT_GT(pool_slots(kept + 1) * descriptors_per_task(c.output) + descriptors_of_run,
                      c.open_files);
        }
    }
}

TEST(TaskBudget, OutputPastItsShareGoesToTheTemporaryFile)
{
    file_task task;
    const size_t b = task_budget(8);
    apply_budgets(task, plan_budgets(8, false, stdout));
    EXPECT_EQ(task.output.body.budget, b);
    EXPECT_EQ(task.work.record.texts.entries.budget, b / 4);
    EXPECT_EQ(task.work.record.programs.entries.budget, b / 4);
    const std::string line(100, 'x');
    size_t stored = 0;
    while (stored <= b) {
        ASSERT_TRUE(append_body(task.output, line.data(), line.size()));
        stored += line.size();
    }
    EXPECT_LE(task.output.body.block_capacity, b);
    EXPECT_NE(task.output.body.spill, nullptr);
    EXPECT_EQ(output_size(task.output), stored);
}

// A record written through as it is made: its block needs little, and the
// text events' store takes the rest, within the same one and a half
// budgets.
TEST(TaskBudget, ThroughTheTextStoreTakesTheBlocksShare)
{
    file_task task;
    const size_t b = task_budget(1);
    stream_ptr through = temporary_stream();
    ASSERT_NE(through, nullptr);
    apply_budgets(task, plan_budgets(1, true, through.get()));
    EXPECT_EQ(task.output.body.through, through.get());
    EXPECT_EQ(task.output.body.budget, b / 4);
    EXPECT_EQ(task.work.record.texts.entries.budget, b);
    EXPECT_EQ(task.work.record.programs.entries.budget, b / 4);
    // The same slot, made for a task that waits, has the shares back.
    apply_budgets(task, plan_budgets(1, false, through.get()));
    EXPECT_EQ(task.output.body.through, nullptr);
    EXPECT_EQ(task.output.body.budget, b);
    EXPECT_EQ(task.work.record.texts.entries.budget, b / 4);
}

#if defined(__linux__)
// A table row keeps no texts or program changes, but its Set Tempo events
// wait in a store as a record's do: the store has the run's budget, and
// its temporary file is made in the run's folder.
TEST(TaskBudget, TheTableRowsStoreOfTemposIsARecordsStore)
{
    temp_dir folder;
    run_settings settings;
    settings.temp_folder = folder.path();
    file_task task;
    const run_budgets b = plan_budgets(8, true, stdout);
    apply_budgets(task, b);
    set_task_temp_folder(task, settings);
    record_sink &values = task.work.csv.values;
    reset_record_sink(values);
    values.on_header({1, 1, 96});
    for (uint64_t tick = 0; tick * tempo_entry_size <= b.tempos; ++tick)
        values.on_tempo({500000, 0, tick});
    ASSERT_FALSE(values.incomplete);
    ASSERT_TRUE(store_spilled(values.tempos)) << "past the run's budget for the store";
    EXPECT_LE(values.tempos.entries.block_capacity, b.tempos);
    char target[4096];
    const std::string fd = "/proc/self/fd/" + std::to_string(fileno(values.tempos.entries.spill));
    const ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0);
    const std::string in = folder.path() + "/quivern-";
    EXPECT_EQ(std::string(target, size_t(n)).compare(0, in.size(), in), 0)
        << std::string(target, size_t(n));
}
#endif

} // namespace
