#include "platform/process_setup.h"

// POSIX systems pass the arguments as bytes and never translate output.
void setup_process(int &, char **&) {}

bool error_terminal_takes_escapes() { return true; }
