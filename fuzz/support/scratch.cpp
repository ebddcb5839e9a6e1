/*
 * Keeps one temporary folder per process, made on the first enterScratch and emptied on each call;
 * writeFile then resolves relative names against it as the working folder.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/support/fuzz.h"

namespace Zorel::fuzz {
namespace {

// An empty path means no folder has been made yet.
std::filesystem::path& scratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

void removeScratch() {
    // The error code keeps a failed removal from throwing inside an exit handler, which would
    // terminate the process.
    std::error_code ignored;
    if (!scratchFolder().empty()) std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

void enterScratch() {
    std::filesystem::path& folder = scratchFolder();
    std::error_code error;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zorel-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real name.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        folder = pattern;
        // Registered after the static path was constructed, so it runs before that path is
        // destroyed.
        std::atexit(removeScratch);
    }
    if (chdir(folder.c_str()) != 0) {
        std::perror("fuzz: cannot enter the scratch folder");
        std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
}

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
    // The stream creates no folders, so any in the name must already exist.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void writeFile(const std::string& name, std::string_view text) {
    writeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace Zorel::fuzz
