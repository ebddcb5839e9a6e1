#pragma once
// A fresh temporary folder that becomes the working folder for one test, as
// the game's data folder would be; removed afterwards. A folder search takes
// a handle, so handles are accepted whatever an earlier test left.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing_files.h"

class TempWorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::OpenHandles();
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zorel-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Creates a file (and its folders) with the given bytes; the name is UTF-8.
    static void makeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::path p = std::filesystem::path(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    static std::string readWhole(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
