// The catalogue loop: every pattern, every match, in order.
#ifndef QUIVERN_CATALOGUE_CATALOGUE_H
#define QUIVERN_CATALOGUE_CATALOGUE_H

// Runs the whole program on its arguments; returns the exit status.
int run_quivern(int argc, char **argv);

#endif
