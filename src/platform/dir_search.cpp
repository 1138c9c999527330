// The walk of a directory search, the same on every system: the
// argument's directory first, then, under a recursive search, each
// directory's subdirectories depth first, with a level for each directory
// on the way down (only the deepest of them open).
#include "platform/dir_search.h"

#include "platform/dir_search_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

void clear_files(dir_search &s)
{
    s.names.clear();
    s.files.clear();
    s.next_file = 0;
}

search_level &push_level(dir_search &s)
{
    if (s.depth == s.levels.size()) s.levels.emplace_back();
    search_level &level = s.levels[s.depth++];
    level.handle = -1;
    level.hold = nullptr;
    level.device = level.inode = 0;
    level.left = false;
    level.return_error = 0;
    level.dir_length = s.dir.size();
    level.subdir_names.clear();
    level.subdirs.clear();
    level.next_subdir = 0;
    return level;
}

bool has_subdirs_left(const search_level &level)
{
    return level.next_subdir < level.subdirs.size();
}

// The walk leaves the deepest level for the one above. The nearest level
// above with subdirectories still to walk is opened again first, from the
// one left (the levels between are done and need no handle).
void pop_level(dir_search &s)
{
    search_level &from = s.levels[s.depth - 1];
    for (size_t i = s.depth - 1; i-- > 0;) {
        search_level &ancestor = s.levels[i];
        if (!has_subdirs_left(ancestor)) continue;
        if (ancestor.left) {
            int error = EBADF;
            if (from.handle < 0 || !return_to_level(s, from, s.depth - 1 - i, ancestor, error))
                ancestor.return_error = error;
            ancestor.left = false;
        }
        break;
    }
    close_level(s.levels[--s.depth]);
}

// Ends the walk: nothing is opened again.
void drop_levels(dir_search &s)
{
    while (s.depth > 0) close_level(s.levels[--s.depth]);
}

void take_file(dir_search &s, search_item &item)
{
    const search_entry &e = s.files[s.next_file++];
    item.dir_error = false;
    item.name.assign(&s.names[e.name]);
    item.literal = s.literal;
    item.error = 0;
    ++s.files_found;
}

// The directory is the one being read, s.dir, as item_dir says.
void take_dir_error(int error, search_item &item)
{
    item.dir_error = true;
    item.name.clear();
    item.literal = false;
    item.error = error;
}

// A literal name part that is to match without regard to case is matched
// against the listing like a pattern; when that finds nothing, the name
// gets what it would get with its case counting.
bool is_folded_name(const dir_search &s)
{
    return s.name_is_pattern && !has_wildcard(s.name_part.c_str());
}

void read_top(dir_search &s)
{
    search_level &top = push_level(s);
    if (!open_top_level(s, top, s.error)) {
        --s.depth;
        s.outcome = search_outcome::system_error;
        return;
    }
    if (!s.settings.recursive && !s.name_is_pattern) {
        s.outcome = take_literal_name(s, top, s.error);
        return;
    }
    bool listed = list_level(s, top, s.error);
    if (!s.settings.recursive && is_folded_name(s) && s.files.empty()) {
        s.outcome = look_up_name(s, top, s.error);
    } else if (!listed) {
        pop_level(s);
        s.outcome = search_outcome::system_error;
    }
}

// The argument's directory part becomes the search's. The directory kept
// from the last argument stays kept when it is the same one; another lets
// it go.
void take_top_dir(dir_search &s, std::string &dir)
{
    if (s.kept_top && s.kept_length == dir.size() && s.dir.compare(0, s.kept_length, dir) == 0) {
        s.dir.resize(s.kept_length);
        return;
    }
    release_dir(s.kept_top);
    s.kept_top = nullptr;
    s.kept_length = 0;
    s.dir.swap(dir);
}

enum class descent { entered, failed, over };

// Goes down into the next subdirectory still to walk, leaving the levels
// that have none; item tells of one that could not be listed.
descent enter_next(dir_search &s, search_item &item)
{
    while (s.depth > 0) {
        search_level &parent = s.levels[s.depth - 1];
        if (parent.next_subdir == parent.subdirs.size()) {
            pop_level(s);
            continue;
        }
        // The name stays where it is while levels are added: the
        // vectors that move keep their storage.
        const char *name = &parent.subdir_names[parent.subdirs[parent.next_subdir++]];
        s.dir.resize(parent.dir_length);
        s.dir.append(name);
        s.dir.push_back(s.separator);
        clear_files(s);
        // A directory that could not be returned to: none of its
        // subdirectories left can be entered.
        if (parent.return_error != 0) {
            take_dir_error(parent.return_error, item);
            return descent::failed;
        }
        search_level &child = push_level(s);
        int error = 0;
        if (!open_sub_level(s, s.levels[s.depth - 2], name, child, error)) {
            --s.depth;
            take_dir_error(error, item);
            return descent::failed;
        }
        if (!list_level(s, child, error)) {
            pop_level(s);
            take_dir_error(error, item);
            return descent::failed;
        }
        leave_level(s.levels[s.depth - 2]);
        return descent::entered;
    }
    return descent::over;
}

} // namespace

dir_search::~dir_search()
{
    end_search(*this);
    release_dir(kept_top);
}

void start_search(dir_search &s, const char *arg, const search_settings &settings)
{
    end_search(s);
    s.settings = settings;
    s.files_found = 0;
    s.literal = false;
    s.outcome = search_outcome::no_match;
    s.error = 0;
    clear_files(s);
    try {
        // Under a recursive search a directory named as a whole is walked
        // for every file in it and below it.
        std::string walked;
        if (settings.recursive && !settings.literal && !has_wildcard(arg) &&
            directory_pattern(arg, walked))
            arg = walked.c_str();
        std::string drive, dir;
        split_argument(arg, drive, dir);
        s.name_part.assign(arg + drive.size() + dir.size());
        // Subdirectories are joined with the separator the argument used.
        s.separator = dir.empty() ? native_separator() : dir.back();
        dir.insert(0, drive);
        take_top_dir(s, dir);
        s.name_is_pattern = name_needs_listing(s);
        if (s.name_is_pattern) set_pattern(s.pattern, s.name_part.c_str(), settings.ignore_case);
        read_top(s);
    } catch (const std::bad_alloc &) {
        // A directory too large to hold in memory is one that cannot be
        // listed; the run goes on.
        end_search(s);
        clear_files(s);
        s.outcome = search_outcome::system_error;
        s.error = ENOMEM;
    }
}

bool next_item(dir_search &s, search_item &item)
{
    try {
        for (;;) {
            if (s.next_file < s.files.size()) {
                take_file(s, item);
                return true;
            }
            descent d = enter_next(s, item);
            if (d == descent::over) return false;
            if (d == descent::failed) return true;
        }
    } catch (const std::bad_alloc &) {
        clear_files(s);
        if (s.depth > 0) pop_level(s);
        take_dir_error(ENOMEM, item);
        return true;
    }
}

search_outcome argument_outcome(const dir_search &s, int &error)
{
    if (s.files_found > 0) {
        error = 0;
        return search_outcome::matched;
    }
    error = s.outcome == search_outcome::system_error ? s.error : 0;
    return s.outcome;
}

void end_search(dir_search &s)
{
    drop_levels(s);
}

namespace {

uint64_t sort_key(const char *name, size_t len)
{
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < len ? static_cast<unsigned char>(name[i]) : 0u);
    return key;
}

} // namespace

void add_file(dir_search &s, const char *name, bool look_up)
{
    const size_t len = std::strlen(name);
    search_entry e;
    e.key = sort_key(name, len);
    // The names of one directory never come near 2^63 bytes.
    e.name = s.names.size() & ((uint64_t(1) << 63) - 1);
    e.look_up = look_up;
    s.files.push_back(e);
    s.names.insert(s.names.end(), name, name + len + 1);
}

void add_subdir(search_level &level, const char *name)
{
    level.subdirs.push_back(level.subdir_names.size());
    level.subdir_names.insert(level.subdir_names.end(), name, name + std::strlen(name) + 1);
}

void sort_files(dir_search &s)
{
    const char *names = s.names.data();
    std::sort(s.files.begin(), s.files.end(), [names](const search_entry &a, const search_entry &b) {
        if (a.key != b.key) return a.key < b.key;
        return std::strcmp(names + a.name, names + b.name) < 0;
    });
}

void sort_subdirs(search_level &level)
{
    const char *names = level.subdir_names.data();
    std::sort(level.subdirs.begin(), level.subdirs.end(), [names](size_t a, size_t b) {
        return std::strcmp(names + a, names + b) < 0;
    });
}
