#include "support/output_shape.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using lines = std::vector<std::string>;

lines split_lines(const std::string &text)
{
    lines out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start) + "(no line feed)");
    return out;
}

bool is_line_for(const std::string &line, int error)
{
    const std::string end = std::string(": ") + std::strerror(error);
    return line.compare(0, 9, "quivern: ") == 0 && line.size() > 9 + end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
}

bool is_out_of_memory_line(const std::string &line) { return is_line_for(line, ENOMEM); }

// The reasons for which output may be lost: memory, and the temporary
// files' disk.
bool is_loss_line(const std::string &line)
{
    for (int error : {ENOMEM, ENOSPC, EIO, EMFILE, ENFILE})
        if (is_line_for(line, error)) return true;
    return false;
}

// A file as the failed run shows it: the same file's listing line and the
// first of the lines after it, whole (the rest lost), or all of them.
bool is_kept_part(const std::vector<std::string> &part, const std::vector<std::string> &whole)
{
    if (part.empty() || part.size() > whole.size()) return false;
    for (size_t i = 0; i < part.size(); ++i)
        if (part[i] != whole[i]) return false;
    return true;
}

// True when every item of part is in whole, in the same order.
template <class T> bool is_subsequence(const std::vector<T> &part, const std::vector<T> &whole)
{
    size_t at = 0;
    for (const T &item : part) {
        while (at < whole.size() && !(whole[at] == item)) ++at;
        if (at == whole.size()) return false;
        ++at;
    }
    return true;
}

// One listed file: the directory its heading named ("" without headings),
// its listing line and the lines after it up to the next file.
struct listed_file {
    std::string dir;
    lines text;
    bool operator==(const listed_file &o) const { return dir == o.dir && text == o.text; }
};

// The files of part are files of whole, in the same order, each whole or
// cut after one of its lines; cut tells whether one was.
bool is_cut_subsequence(const std::vector<listed_file> &part,
                        const std::vector<listed_file> &whole, bool &cut)
{
    size_t at = 0;
    cut = false;
    for (const listed_file &f : part) {
        while (at < whole.size() &&
               !(whole[at].dir == f.dir && is_kept_part(f.text, whole[at].text)))
            ++at;
        if (at == whole.size()) return false;
        cut = cut || f.text.size() < whole[at].text.size();
        ++at;
    }
    return true;
}

struct listing {
    lines header;
    std::vector<listed_file> files;
};

bool is_heading(const lines &all, size_t i, size_t first)
{
    const std::string &l = all[i];
    return !l.empty() && l[0] != ' ' && l.back() == ':' && (i == first || all[i - 1].empty());
}

// Listing lines begin with the name (no fixture's name begins with a
// blank), annotation lines and drum reports with a blank; a heading is
// the one line that ends with ':' after an empty line, or first.
listing parse_listing(const std::string &out, bool headings)
{
    listing l;
    lines all = split_lines(out);
    size_t i = 0;
    if (!all.empty() && all[0].compare(0, 8, "Filename") == 0) {
        for (; i < 2 && i < all.size(); ++i) l.header.push_back(all[i]);
    }
    const size_t first = i;
    std::string dir;
    for (; i < all.size(); ++i) {
        const std::string &line = all[i];
        if (headings && is_heading(all, i, first)) {
            if (i != first && !l.files.empty()) l.files.back().text.pop_back();
            dir = line.substr(0, line.size() - 1);
        } else if (!line.empty() && line[0] != ' ') {
            l.files.push_back({dir, {line}});
        } else if (!l.files.empty()) {
            l.files.back().text.push_back(line);
        } else {
            l.files.push_back({dir, {"(a line before any file) " + line}});
        }
    }
    return l;
}

// The listing as the program writes it: headings before a file whose
// directory differs from the one before, an empty line before each but
// the first.
std::string render(const listing &l, bool headings)
{
    std::string out;
    for (const std::string &h : l.header) out += h + "\n";
    bool headed = false;
    std::string last;
    for (const listed_file &f : l.files) {
        if (headings && (!headed || f.dir != last)) {
            out += headed ? "\n" : "";
            out += f.dir + ":\n";
            headed = true;
            last = f.dir;
        }
        for (const std::string &t : f.text) out += t + "\n";
    }
    return out;
}

std::string listing_fault(const std::string &normal, const std::string &failed, bool headings,
                          bool &lost)
{
    listing n = parse_listing(normal, headings);
    listing f = parse_listing(failed, headings);
    if (render(n, headings) != normal) return "the normal listing does not parse";
    if (f.header != n.header) return "the header is not the normal one";
    if (render(f, headings) != failed) return "headings or lines out of place";
    bool cut = false;
    if (!is_cut_subsequence(f.files, n.files, cut))
        return "a file that is not the normal run's, whole or cut after a line";
    lost = cut || f.files.size() < n.files.size();
    return "";
}

std::string records_fault(const std::string &normal, const std::string &failed, bool &lost)
{
    lines n = split_lines(normal), f = split_lines(failed);
    if (!is_subsequence(f, n)) return "a record that is not the normal run's, whole";
    lost = f.size() < n.size();
    return "";
}

// A set of the duplicates report: its heading's key and count, its paths.
struct duplicate_set {
    std::string key;
    size_t count;
    lines paths;
};

// Sets are a heading "KIND KEY, N files:" and paths, an empty line between
// two sets; false when the text has another form.
bool parse_sets(const std::string &out, std::vector<duplicate_set> &sets)
{
    lines all = split_lines(out);
    for (size_t i = 0; i < all.size();) {
        if (!sets.empty() && all[i++] != "") return false;
        if (i >= all.size()) return false;
        const std::string &h = all[i++];
        size_t comma = h.find(", ");
        if (comma == std::string::npos || h.size() < comma + 9 ||
            h.compare(h.size() - 7, 7, " files:") != 0)
            return false;
        duplicate_set set{h.substr(0, comma),
                          std::stoul(h.substr(comma + 2, h.size() - 7 - comma - 2)), {}};
        while (i < all.size() && all[i] != "") set.paths.push_back(all[i++]);
        if (set.paths.size() != set.count || set.count < 2) return false;
        sets.push_back(set);
    }
    return true;
}

std::string duplicates_fault(const std::string &normal, const std::string &failed, bool &lost)
{
    std::vector<duplicate_set> n, f;
    if (!parse_sets(normal, n)) return "the normal report does not parse";
    if (!parse_sets(failed, f)) return "sets out of form, or miscounted";
    size_t files = 0;
    for (const duplicate_set &set : f) {
        const duplicate_set *same = nullptr;
        for (const duplicate_set &m : n)
            if (m.key == set.key) same = &m;
        if (!same) return "a set that the normal run lacks: " + set.key;
        if (!is_subsequence(set.paths, same->paths)) return "a set with other files: " + set.key;
        files += set.count;
    }
    size_t normal_files = 0;
    for (const duplicate_set &set : n) normal_files += set.count;
    lost = files < normal_files;
    return "";
}

std::string error_fault(const run_result &normal, const run_result &failed, bool &lost)
{
    const std::string b = banner;
    if (failed.err.compare(0, b.size(), b) != 0)
        return "standard error does not begin with the banner";
    lines n = split_lines(normal.err.substr(b.size()));
    lines kept;
    for (const std::string &line : split_lines(failed.err.substr(b.size())))
        if (!is_loss_line(line)) kept.push_back(line);
    if (!is_subsequence(kept, n)) return "a line of standard error that the normal run lacks";
    lost = kept.size() < n.size();
    return "";
}

} // namespace

int out_of_memory_lines(const std::string &err)
{
    int count = 0;
    for (const std::string &line : split_lines(err)) count += is_out_of_memory_line(line);
    return count;
}

int loss_lines(const std::string &err)
{
    int count = 0;
    for (const std::string &line : split_lines(err)) count += is_loss_line(line);
    return count;
}

std::string shape_fault(const run_result &normal, const run_result &failed, output_form form)
{
    if (failed.signal != 0) return "ended by signal " + std::to_string(failed.signal);
    bool lost_out = false, lost_err = false;
    std::string fault =
        form == output_form::records      ? records_fault(normal.out, failed.out, lost_out)
        : form == output_form::duplicates ? duplicates_fault(normal.out, failed.out, lost_out)
                                          : listing_fault(normal.out, failed.out,
                                                          form == output_form::headed_listing,
                                                          lost_out);
    if (fault.empty()) fault = error_fault(normal, failed, lost_err);
    if (!fault.empty()) return fault;
    int told = loss_lines(failed.err);
    if ((lost_out || lost_err) && told == 0) return "output lost and nothing said";
    int status = told > 0 && normal.status < 1 ? 1 : normal.status;
    if (failed.status != status)
        return "status " + std::to_string(failed.status) + ", not " + std::to_string(status);
    return "";
}
