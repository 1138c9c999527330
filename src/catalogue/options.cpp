#include "catalogue/options.h"

#include "catalogue/usage.h"
#include "platform/utf8.h"

#include <cctype>
#include <cstring>

namespace {

void set_text_types(options_record &options, int first, int last)
{
    for (int t = first; t <= last; ++t) options.opt_text[t] = 1;
}

// Applies one option character; false when the table does not hold it.
bool apply_letter(options_record &options, char c)
{
    if (c >= '1' && c <= '7') {
        set_text_types(options, c - '0', c - '0');
        return true;
    }
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case '?': set_text_types(options, 8, 15); return true;
    case '+': set_text_types(options, 1, 4); set_text_types(options, 6, 6); return true;
    case '*': set_text_types(options, 1, 15); return true;
    case 'T': options.opt_time = 1; return true;
    case 'D': options.opt_drums = 1; return true;
    case 'I': options.opt_instruments = 1; return true;
    case 'H': options.opt_header = 0; return true;
    case 'V': options.opt_valid_only = 1; return true;
    default: return false;
    }
}

void scan_letters(options_record &options, const char *arg, bool error_terminal)
{
    for (const char *c = arg + 1; *c; ++c) {
        if (apply_letter(options, *c)) continue;
        char letter[5] = {};
        const unsigned char *u = reinterpret_cast<const unsigned char *>(c);
        std::memcpy(letter, c, utf8_length(u, std::strlen(c)));
        usage_error(error_terminal, "unknown option '", letter, "'");
    }
}

// N of --jobs=N: a decimal number from 1 to 1024, digits only.
bool parse_jobs(const char *text, uint32_t &jobs)
{
    if (!*text) return false;
    uint32_t n = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + static_cast<uint32_t>(*p - '0');
        if (n > 1024) return false;
    }
    if (n < 1) return false;
    jobs = n;
    return true;
}

// The value of --duplicates: none (the notes), "notes" or "bytes".
bool parse_duplicates(const char *value, duplicates_key &key)
{
    if (!value || std::strcmp(value, "notes") == 0)
        key = duplicates_key::notes;
    else if (std::strcmp(value, "bytes") == 0)
        key = duplicates_key::bytes;
    else
        return false;
    return true;
}

// A long option that takes no value (flag set) or one (value set).
struct long_option {
    const char *name;
    bool options_record::*flag;
};

const long_option flags[] = {
    {"recursive", &options_record::recursive},
    {"ignore-case", &options_record::ignore_case},
    {"json", &options_record::json},
    {"csv", &options_record::csv},
    {"quiet", &options_record::quiet},
    {"total", &options_record::total},
};

// The name of "--name" or "--name=value", compared where it stands: the
// option scan takes no storage, so it cannot run out of any.
struct option_key {
    const char *name;
    size_t len;
    bool is(const char *known) const
    {
        return std::strlen(known) == len && std::memcmp(name, known, len) == 0;
    }
};

// Applies "--name" or "--name=value"; false when the value is missing or
// invalid. Unknown names end the run here. A value stays in argv, which
// outlives the run.
bool apply_long(options_record &options, const char *arg, bool error_terminal)
{
    const char *name = arg + 2;
    const char *eq = std::strchr(name, '=');
    option_key key{name, eq ? static_cast<size_t>(eq - name) : std::strlen(name)};
    const char *value = eq ? eq + 1 : nullptr;
    for (const long_option &f : flags) {
        if (!key.is(f.name)) continue;
        options.*f.flag = true;
        return value == nullptr;
    }
    if (key.is("files0-from")) {
        if (!value || !*value) return false;
        options.files0 = true;
        options.files0_from = value;
        return true;
    }
    if (key.is("jobs")) return value && parse_jobs(value, options.jobs);
    if (key.is("duplicates")) return parse_duplicates(value, options.duplicates);
    if (key.is("help") || key.is("version")) return false;   // only as they stand
    usage_error(error_terminal, "unknown option '", arg, "'");
}

bool is_end_of_options(const char *arg) { return std::strcmp(arg, "--") == 0; }

// The options that cannot be run together, in the order they are told:
// the first that holds is the one the user hears of.
const char *conflict_of(const options_record &o, bool patterns)
{
    if (o.files0 && (patterns || o.recursive))
        return "--files0-from cannot be used with patterns or --recursive";
    if (o.json && o.csv) return "--json and --csv cannot be used together";
    const bool duplicates = o.duplicates != duplicates_key::none;
    if (duplicates && (o.json || o.csv)) return "--duplicates cannot be used with --json or --csv";
    if (o.total && (o.json || o.csv || duplicates))
        return "--total cannot be used with --json, --csv or --duplicates";
    return nullptr;
}

} // namespace

bool find_quiet(int argc, char **argv)
{
    for (int i = 1; i < argc && argv[i][0] == '-' && !is_end_of_options(argv[i]); ++i)
        if (std::strcmp(argv[i], "--quiet") == 0) return true;
    return false;
}

info_request find_info_request(int argc, char **argv)
{
    info_request found = info_request::none;
    for (int i = 1; i < argc && argv[i][0] == '-' && !is_end_of_options(argv[i]); ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return info_request::help;
        if (std::strcmp(argv[i], "--version") == 0) found = info_request::version;
    }
    return found;
}

int scan_options(int argc, char **argv, options_record &options, bool error_terminal)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char *arg = argv[i];
        if (is_end_of_options(arg)) {
            ++i;
            break;
        }
        if (arg[1] != '-') {
            scan_letters(options, arg, error_terminal);
        } else if (!apply_long(options, arg, error_terminal)) {
            usage_error(error_terminal, "invalid value in '", arg, "'");
        }
    }
    if (const char *conflict = conflict_of(options, i < argc))
        usage_error(error_terminal, conflict, "", "");
    if (options.files0) return argc;
    if (i >= argc) print_usage();
    return i;
}

listing_settings listing_settings_of(const options_record &options)
{
    listing_settings s;
    s.time = options.opt_time != 0;
    for (int t = 0; t < 16; ++t) s.text[t] = options.opt_text[t] != 0;
    s.instruments = options.opt_instruments != 0;
    s.drums = options.opt_drums != 0;
    return s;
}
