// A fresh directory for one test, removed with everything in it afterwards.
#ifndef QUIVERN_TESTS_TEMP_DIR_H
#define QUIVERN_TESTS_TEMP_DIR_H

#include <string>

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;

    const std::string &path() const { return path_; }
    // Writes a file (name may hold subdirectories that exist) and returns
    // its full path.
    std::string write(const std::string &name, const std::string &data) const;
    std::string mkdir(const std::string &name) const;

private:
    std::string path_;
};

#endif
