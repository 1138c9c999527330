// Writes the files of support/text_files into a directory, for the test
// that reads the table with a real CSV reader:
//   make_text_files DIR
#include "support/text_files.h"

#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_text_files DIR\n");
        return 2;
    }
    mkdir(argv[1], 0755);
    try {
        for (const midi::text_file &f : midi::all_text_files())
            midi::write_file(std::string(argv[1]) + "/" + f.name, f.data);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_text_files: %s\n", e.what());
        return 1;
    }
    return 0;
}
