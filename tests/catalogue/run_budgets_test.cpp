// The budgets of a run, worked out once: each task's share of the output
// budget, and how a task splits it between its output and the record's
// stores of events, with or without writing through.
#include "catalogue/job_pool.h"
#include "catalogue/run_budgets.h"
#include "output/file_output.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct budget_case {
    int jobs;
    bool table;
    size_t share, output, texts, programs;
    bool through;
};

// With the program's own budget of 4 MiB: B / (4N + 2), rounded down, x N.
TEST(RunBudgets, TheSharesOfTheProgramsBudget)
{
    if (output_budget != 4194304) GTEST_SKIP() << "a test build's budget";
    const budget_case cases[] = {
        {1, false, 4194304, 4194304, 1048576, 1048576, false},
        {1, true, 4194304, 1048576, 4194304, 1048576, true},
        {2, false, 838860, 838860, 209715, 209715, false},
        {2, true, 838860, 838860, 209715, 209715, false},
        {8, true, 986888, 986888, 246722, 246722, false},
        {64, false, 1040384, 1040384, 260096, 260096, false},
        {1024, true, 1047552, 1047552, 261888, 261888, false},
    };
    for (const budget_case &c : cases) {
        const run_budgets b = plan_budgets(c.jobs, c.table, stdout);
        EXPECT_EQ(b.share, c.share) << c.jobs << " jobs, table " << c.table;
        EXPECT_EQ(b.output, c.output) << c.jobs << " jobs, table " << c.table;
        EXPECT_EQ(b.texts, c.texts) << c.jobs << " jobs, table " << c.table;
        EXPECT_EQ(b.programs, c.programs) << c.jobs << " jobs, table " << c.table;
        EXPECT_EQ(b.tempos, c.programs) << c.jobs << " jobs, table " << c.table;
        EXPECT_EQ(b.through, c.through ? stdout : nullptr) << c.jobs << " jobs, table " << c.table;
    }
}

// Whatever the budget: a task keeps one and a half shares, its output the
// whole share unless a record goes through, which only a run of one job
// with records or rows does.
TEST(RunBudgets, EachTaskKeepsOneAndAHalfShares)
{
    for (int jobs : {1, 2, 3, 4, 8, 15, 64, 1024}) {
        for (bool table : {false, true}) {
            const run_budgets b = plan_budgets(jobs, table, stdout);
            const size_t quarter = b.share / 4 > 0 ? b.share / 4 : 1;
            const bool through = table && jobs == 1;
            EXPECT_EQ(b.through, through ? stdout : nullptr) << jobs << " jobs, table " << table;
            EXPECT_EQ(b.output, through ? quarter : b.share) << jobs << " jobs, table " << table;
            EXPECT_EQ(b.texts, through ? b.share : quarter) << jobs << " jobs, table " << table;
            EXPECT_EQ(b.programs, quarter) << jobs << " jobs, table " << table;
            EXPECT_EQ(b.tempos, quarter) << jobs << " jobs, table " << table;
            // The share does not depend on what the run shows.
            EXPECT_EQ(b.share, plan_budgets(jobs, !table, stdout).share) << jobs;
        }
    }
}

} // namespace
