// The faults of support/failing_system.cpp chosen by the program that
// links it, in place of the environment: the fuzz target picks one for
// each input.
#ifndef QUIVERN_TESTS_FAILING_SYSTEM_H
#define QUIVERN_TESTS_FAILING_SYSTEM_H

// Replaces the plan by spec (the syntax of QUIVERN_FAULTS; "" for none)
// and numbers the calls of every kind from 1 again. Not while other
// threads make calls.
void set_fault_plan(const char *spec);

// The calls of a kind (its name in QUIVERN_FAULTS) asked for since the
// plan was set, failed ones included.
unsigned long long fault_calls(const char *kind);

#endif
