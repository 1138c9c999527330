/*
 * Makes a uniquely named directory on construction, fills it on request and removes it on
 * destruction.
 */
#include "support/temp_dir.h"

#include "support/midi_builder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

temp_dir::temp_dir()
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quivern-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
    path_ = buf.data();
}

// Errors go to ec, as a destructor must not throw. Each directory is made accessible before the
// iterator steps into it; links are passed over, since chmod would change their target.
temp_dir::~temp_dir()
{
    std::error_code ec;
    // Give back any permission a test took away, so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            chmod(it->path().c_str(), 0755);
    // The walk does not visit its own root.
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::write(const std::string &name, const std::string &data) const
{
    std::string p = path_ + "/" + name;
    midi::write_file(p, data);
    return p;
}

std::string temp_dir::mkdir(const std::string &name) const
{
    std::string p = path_ + "/" + name;
    if (::mkdir(p.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + p);
    return p;
}
