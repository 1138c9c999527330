// The program's own system calls: nothing but forwards, and nothing else in
// this file, so that a test build can take its place whole.
#include "platform/system_calls.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int sys_open_file(int dir, const char *name, int flags) { return openat(dir, name, flags); }

int sys_open_dir(int dir, const char *name, int flags) { return openat(dir, name, flags); }

int sys_open_list(const char *path, int flags) { return open(path, flags); }

long sys_read_file(int fd, void *buf, size_t len) { return long(read(fd, buf, len)); }

long sys_read_list(int fd, void *buf, size_t len) { return long(read(fd, buf, len)); }

int sys_make_temp(char *path_template) { return mkstemp(path_template); }

FILE *sys_temp_stream(int fd) { return fdopen(fd, "w+b"); }
