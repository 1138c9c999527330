// Joining the parts of a path is the same on every system: the drive and
// the directory keep the separators the argument gave them.
#include "platform/dir_search.h"

void join_path(const std::string &drive, const std::string &dir,
               const std::string &name, std::string &path)
{
    path.assign(drive);
    path.append(dir);
    path.append(name);
}
