// Temporary files: where a file's output waits once it has outgrown its
// share of memory. Each is made in the run's temporary folder and removed
// from it at once (on Windows: when it is closed), so that nothing is left
// behind however the run ends, and its space comes back when it is closed.
#ifndef QUIVERN_PLATFORM_TEMP_FILE_H
#define QUIVERN_PLATFORM_TEMP_FILE_H

#include <cstdio>
#include <string>

// The folder that TMPDIR names when it is set and not empty, else /tmp;
// on Windows the system's temporary folder. Throws std::bad_alloc.
std::string temp_folder();

// A new temporary file in folder, open for writing and reading back in
// binary mode; nullptr with error set (the errno) when none can be made.
// Never throws.
FILE *open_temp_file(const char *folder, int &error);

#endif
