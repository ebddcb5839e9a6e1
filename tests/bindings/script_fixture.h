#pragma once
// Tests that run small scripts with the game's natives: the bind hook is the
// game's registry for the test's length, and each script is a file of the
// test's own scratch folder, loaded by a host of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/natives.h"
#include "script/host.h"
#include "script/values/base.h"

namespace bindingstest {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Zorel::psl::bindHook = registerScriptNatives;
        folder =
            std::filesystem::temp_directory_path() / ("zorel_bindings_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Zorel::psl::bindHook = nullptr;
        std::filesystem::remove_all(folder);
    }

    std::string write(const std::string& name, const std::string& text) {
        std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Loads the source as a script file of its own.
    void run(const std::string& source) {
        Zorel::psl host;
        host.load(write("script" + std::to_string(++scripts) + ".psl", source).c_str());
    }

    static PSL::variable global(const char* name) {
        PSL::Cell* cell = PSL::globalObject().value()->findMember(PSL::variable::string(name));
        return cell ? PSL::variable::shared(cell) : PSL::variable(PSL::TypeCode::Nil);
    }
    static bool hasGlobal(const char* name) {
        return PSL::globalObject().value()->findMember(PSL::variable::string(name)) != nullptr;
    }
    static void eraseGlobal(const char* name) { PSL::globalObject().value()->eraseMember(PSL::variable::string(name)); }

    std::filesystem::path folder;
    int scripts = 0;
};

}  // namespace bindingstest
