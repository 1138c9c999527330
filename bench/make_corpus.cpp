// Writes the benchmark corpora into a directory:
//   make_corpus DIR [SMALL_COUNT [LARGE_COUNT [TREE_COUNT]]]
// DIR/small     SMALL_COUNT (20000) songs of 2 to 20 KB
// DIR/small100  the first 100 of them again, for the memory comparison
// DIR/large     LARGE_COUNT (40) event-dense songs of 1 to 8 MB
// DIR/dense32   one event-dense song of 32 MiB, the usual event mix in a
//               single large file
// DIR/patho     a 32 MB file of bytes that are no status, a 32 MB file whose
//               system exclusive event runs past its end, a 16 MB meta event
// DIR/patho4    the same three at a quarter of the size, to show the time
//               grows with the size and no faster
// DIR/texts     a 25 MB file of five million one-letter text events, for
//               the memory a file's annotation lines may take
// DIR/tempos    a 30 MB file of Set Tempo events and 7 more copies of it, for
//               the memory a record's tempo map may take
// DIR/long-path.list  a list for --files0-from of one path of 10 MB
//               ("./" again and again, then a small song), for the memory
//               a path takes
// DIR/flat      TREE_COUNT (0: none) songs of 2 to 20 KB in one folder
// DIR/tree      the same files (hard links to them) in a tree of 10 x 10
//               folders, each of the 100 at the bottom holding a hundredth
// DIR/sizes.txt one line per folder: its name, its file count, its bytes
#include "corpus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct folder {
    std::string path;
    std::string label;
    unsigned long files = 0;
    unsigned long long bytes = 0;
};

void make_dir(const std::string &path)
{
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "make_corpus: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
}

folder open_folder(const std::string &root, const char *label)
{
    folder f;
    f.label = label;
    f.path = root + "/" + label;
    make_dir(f.path);
    return f;
}

void put(folder &f, const char *name, const midi::bytes &data)
{
    midi::write_file(f.path + "/" + name, data);
    f.files += 1;
    f.bytes += data.size();
}

void report(FILE *sizes, const folder &f)
{
    std::fprintf(sizes, "%s %lu %llu\n", f.label.c_str(), f.files, f.bytes);
    std::printf("  %-9s %6lu files %12llu bytes\n", f.label.c_str(), f.files, f.bytes);
}

void make_small(FILE *sizes, const std::string &root, unsigned long count)
{
    folder all = open_folder(root, "small");
    folder first = open_folder(root, "small100");
    char name[32];
    for (unsigned long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "s%05lu.mid", i);
        midi::bytes song = corpus::small_song(i);
        put(all, name, song);
        if (i < 100) put(first, name, song);
    }
    report(sizes, all);
    report(sizes, first);
}

void make_link(const std::string &from, const std::string &to)
{
    if (link(from.c_str(), to.c_str()) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "make_corpus: cannot link %s: %s\n", to.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

void make_tree(FILE *sizes, const std::string &root, unsigned long count)
{
    folder flat = open_folder(root, "flat");
    folder tree = open_folder(root, "tree");
    char name[32], dir[32];
    for (unsigned long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "t%06lu.mid", i);
        midi::bytes song = corpus::small_song(i);
        put(flat, name, song);
        // Files 0, 100, 200, ... in the first folder, 1, 101, ... in the
        // second: each folder a sample of the whole.
        unsigned long leaf = i % 100;
        std::snprintf(dir, sizeof dir, "/a%lu", leaf / 10);
        make_dir(tree.path + dir);
        std::snprintf(dir, sizeof dir, "/a%lu/b%lu/", leaf / 10, leaf % 10);
        make_dir(tree.path + dir);
        make_link(flat.path + "/" + name, tree.path + dir + name);
        tree.files += 1;
        tree.bytes += song.size();
    }
    report(sizes, flat);
    report(sizes, tree);
}

void make_large(FILE *sizes, const std::string &root, unsigned long count)
{
    folder f = open_folder(root, "large");
    char name[32];
    for (unsigned long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "big%02lu.mid", i);
        put(f, name, corpus::large_song(i));
    }
    report(sizes, f);
}

void make_dense32(FILE *sizes, const std::string &root)
{
    folder f = open_folder(root, "dense32");
    put(f, "dense32.mid", corpus::dense_song(0, 32u << 20));
    report(sizes, f);
}

void make_pathological(FILE *sizes, const std::string &root, const char *label,
                       size_t size)
{
    folder f = open_folder(root, label);
    put(f, "junk.mid", corpus::no_status_file(size));
    put(f, "sysex.mid", corpus::runaway_sysex_file(size));
    put(f, "meta.mid", corpus::long_meta_file(size / 2));
    report(sizes, f);
}

void make_texts(FILE *sizes, const std::string &root, size_t size)
{
    folder f = open_folder(root, "texts");
    put(f, "texts.mid", corpus::text_events_file(size));
    report(sizes, f);
}

void make_tempos(FILE *sizes, const std::string &root, size_t size)
{
    folder f = open_folder(root, "tempos");
    const midi::bytes file = corpus::tempo_events_file(size);
    char name[32];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "tempos%d.mid", i);
        put(f, name, file);
    }
    report(sizes, f);
}

void make_long_path(const std::string &root, size_t size)
{
    std::string path;
    path.reserve(size + 32);
    while (path.size() < size) path += "./";
    path += "small/s00000.mid";
    path += '\0';
    FILE *list = std::fopen((root + "/long-path.list").c_str(), "wb");
    if (!list || std::fwrite(path.data(), 1, path.size(), list) != path.size() ||
        std::fclose(list) != 0) {
        std::fprintf(stderr, "make_corpus: cannot write %s/long-path.list\n", root.c_str());
        std::exit(1);
    }
}

unsigned long count_argument(const char *text)
{
    char *end;
    unsigned long n = std::strtoul(text, &end, 10);
    if (*end || end == text) {
        std::fprintf(stderr, "make_corpus: not a count: %s\n", text);
        std::exit(1);
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: make_corpus DIR [SMALL_COUNT [LARGE_COUNT [TREE_COUNT]]]\n");
        return 1;
    }
    std::string root = argv[1];
    unsigned long small_count = argc > 2 ? count_argument(argv[2]) : 20000;
    unsigned long large_count = argc > 3 ? count_argument(argv[3]) : 40;
    unsigned long tree_count = argc > 4 ? count_argument(argv[4]) : 0;
    make_dir(root);
    FILE *sizes = std::fopen((root + "/sizes.txt").c_str(), "w");
    if (!sizes) {
        std::fprintf(stderr, "make_corpus: cannot write %s/sizes.txt\n", root.c_str());
        return 1;
    }
    const size_t mb = 1024 * 1024;
    make_small(sizes, root, small_count);
    make_large(sizes, root, large_count);
    make_dense32(sizes, root);
    make_pathological(sizes, root, "patho", 32 * mb);
    make_pathological(sizes, root, "patho4", 8 * mb);
    make_texts(sizes, root, 25 * 1000 * 1000);
    make_tempos(sizes, root, 30 * 1000 * 1000);
    make_long_path(root, 10 * 1000 * 1000);
    if (tree_count > 0) make_tree(sizes, root, tree_count);
    return std::fclose(sizes) == 0 ? 0 : 1;
}
