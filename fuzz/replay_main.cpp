// Replays files through the fuzz target, as the seeds and every past
// finding are run in the ordinary test suite:
//   fuzz_replay FILE_OR_DIRECTORY...
// A directory stands for the regular files in it. Reports how many inputs
// ran and the slowest of them; any finding ends the run as it would end
// the fuzzer.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

namespace fs = std::filesystem;

void add_inputs(const fs::path &arg, std::vector<fs::path> &inputs)
{
    if (!fs::is_directory(arg)) {
        inputs.push_back(arg);
        return;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry &e : fs::directory_iterator(arg))
        if (e.is_regular_file()) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
}

bool read_whole(const fs::path &p, std::vector<uint8_t> &data)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) add_inputs(argv[i], inputs);
    double slowest_ms = 0;
    std::string slowest;
    std::vector<uint8_t> data;
    for (const fs::path &p : inputs) {
        if (!read_whole(p, data)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", p.c_str());
            return 1;
        }
        auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(data.data(), data.size());
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (took.count() >= slowest_ms) {
            slowest_ms = took.count();
            slowest = p.string();
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs\n");
        return 1;
    }
    std::fprintf(stderr, "fuzz_replay: %zu inputs, slowest %.3f ms (%s)\n", inputs.size(),
                 slowest_ms, slowest.c_str());
    return 0;
}
