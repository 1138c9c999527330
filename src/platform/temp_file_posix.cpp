/*
 * Makes a temporary file that loses its name as soon as it is open, so that its data lives only as
 * long as the descriptor.
 */
#include "platform/temp_file.h"

#include "platform/system_calls.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

std::string temp_folder()
{
    const char *dir = std::getenv("TMPDIR");
    return dir && dir[0] ? dir : "/tmp";
}

FILE *open_temp_file(const char *folder, int &error)
{
    std::string name;
    try {
        name.assign(folder[0] ? folder : "/tmp");
        if (name.back() != '/') name.push_back('/');
        name.append("quivern-XXXXXX");
    } catch (const std::bad_alloc &) {
        error = ENOMEM;
        return nullptr;
    }
    // mkstemp writes the name it chose over the X's, which is the name that unlink needs below.
    int fd = sys_make_temp(&name[0]);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    unlink(name.c_str());
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    FILE *file = sys_temp_stream(fd);
    if (!file) {
        error = errno;
        // No stream took the descriptor over; errno is saved first, as close may change it.
        close(fd);
    }
    return file;
}
