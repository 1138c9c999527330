// The system calls that open and read what a run depends on, each through
// a plain function of its own. The program's build forwards each to the
// system (system_calls_posix.cpp, which holds nothing else); a test build
// links its own definitions in place of that file, so that a test can make
// any of them fail as a full disk, a bad sector or a spent descriptor
// table would, which cannot be brought about on demand.
#ifndef QUIVERN_PLATFORM_SYSTEM_CALLS_H
#define QUIVERN_PLATFORM_SYSTEM_CALLS_H

#ifndef _WIN32

#include <cstddef>
#include <cstdio>

// openat of a file to scan.
int sys_open_file(int dir, const char *name, int flags);
// openat of a folder: to look names up in, or to list.
int sys_open_dir(int dir, const char *name, int flags);
// open of the list of files to catalogue.
int sys_open_list(const char *path, int flags);
// read of a file being scanned.
long sys_read_file(int fd, void *buf, size_t len);
// read of the list of files (standard input included).
long sys_read_list(int fd, void *buf, size_t len);
// mkstemp of a temporary file.
int sys_make_temp(char *path_template);
// The stream of a temporary file, open for writing and reading back.
FILE *sys_temp_stream(int fd);

#endif

#endif
