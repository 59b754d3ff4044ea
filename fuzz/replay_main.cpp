// The main of a fuzz target built without libFuzzer: runs the target once on
// every file named on the command line and on every file in the folders named
// there, so that a saved corpus is a regression test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& path)
{
    if (!std::filesystem::is_directory(path)) {
        return { path };
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int index = 1; index < argc; ++index) {
        for (const std::filesystem::path& file : inputsIn(argv[index])) {
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::fprintf(stderr, "Cannot read %s\n", file.c_str());
                return 1;
            }
            const std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(stream),
                std::istreambuf_iterator<char>() };
            std::fprintf(stderr, "Replaying %s\n", file.c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "Replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
