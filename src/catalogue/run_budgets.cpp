/*
 * Splits the output budget among the tasks a run holds at once, then divides each task's share
 * between its output and its stores.
 */
#include "catalogue/run_budgets.h"

#include "catalogue/job_pool.h"
#include "output/file_output.h"
#include "record/record_sink.h"

run_budgets plan_budgets(int jobs, bool table, FILE *standard_output)
{
    const size_t least = output_budget < 65536 ? output_budget : 65536;
    const size_t slots = pool_slots(jobs);
    // With 4 jobs and 18 slots: 4194304 / 18 = 233016, times 4 is 932064 bytes.
    size_t share = output_budget / slots * static_cast<size_t>(jobs < 1 ? 1 : jobs);
    share = share < least ? least : share > output_budget ? output_budget : share;
    const size_t quarter = pending_budget(share);
    run_budgets b{share, share, quarter, quarter, quarter, nullptr};
    if (table && jobs <= 1) {
        b.through = standard_output;
        b.output = quarter;
        b.texts = share;
    }
    return b;
}
