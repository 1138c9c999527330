// A file through any sink as the catalogue drives one: bytes in, the sink
// started on a fresh output, the scan (with the digest of the bytes the
// reader reads, and the rest of the file read after it, for a sink that
// shows the MD5), the sink's finish, text out.
#ifndef QUIVERN_TESTS_FINISH_FILE_H
#define QUIVERN_TESTS_FINISH_FILE_H

#include "output/file_output.h"
#include "output/found_file.h"
#include "platform/digest.h"
#include "support/scan_listing.h"

#include <memory>
#include <type_traits>
#include <string>

// Everything the file shows, as printed; "(not kept)" when the finish could
// not keep it whole. The file is named name in its directory and opened by
// that name alone, which is also its path.
template <class Sink>
std::string finished_output(const std::string &data, Sink &sink, const std::string &name = "T.MID")
{
    temp_dir dir;
    std::string path = dir.write(name, data);
    std::unique_ptr<smf::scan_state> state(new smf::scan_state);
    std::unique_ptr<file_output> out(new file_output);
    using smf::events_sink;
    // The sink the decoder reports to says whether the file's MD5 is shown.
    using reported = std::remove_reference_t<decltype(events_sink(sink))>;
    constexpr bool md5 = (reported::events & smf::want_md5) != 0;
    md5_digest digest;
    unsigned char bytes[md5_size];
    sink.start(*out);
    input_handle file = open_input(path.c_str());
    if (md5 && md5_begin(digest)) state->reader.digest = &digest;
    const smf::scan_result &r = smf::scan_smf(*state, events_sink(sink), file, data.size());
    bool whole = md5 && smf::read_to_end(state->reader);
    bool have_md5 = md5_end(digest, bytes) && whole;
    close_input(file);
    found_file found{name, name, data.size(), have_md5 ? bytes : nullptr};
    if (!sink.finish(r, found, *out)) return "(not kept)";
    return output_text(*out);
}

#endif
