/*
 * Prepares the process, then returns run_quivern's result as exit status.
 */
#include "catalogue/catalogue.h"
#include "platform/process_setup.h"

int main(int argc, char **argv)
{
    setup_process(argc, argv);
    return run_quivern(argc, argv);
}
