#include "catalogue/catalogue.h"

int main(int argc, char **argv)
{
    return run_quivern(argc, argv);
}
