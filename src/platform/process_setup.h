// What the host system needs before the program reads its arguments or
// writes a byte.
#ifndef QUIVERN_PLATFORM_PROCESS_SETUP_H
#define QUIVERN_PLATFORM_PROCESS_SETUP_H

// On Windows: standard output and standard error in binary mode, so that
// the bytes written are those of every other system ("\n" stays one byte),
// and the arguments in UTF-8, taken from the system's wide command line,
// so that names outside the ANSI code page reach the search whole. On other
// systems nothing of that changes. Everywhere: the limit of open files
// raised as far as the system allows, and on POSIX systems a standard
// descriptor that was left closed kept from being taken by a file.
void setup_process(int &argc, char **&argv);

// Whether standard error, a terminal, acts on the escape sequences that
// erase a line ("\x1b[K"). A Windows console does once it is told to, and
// is told here; a terminal elsewhere always does.
bool error_terminal_takes_escapes();

#endif
