#pragma once
// The data folder of the tactical tests: the database fixture's tables with
// this folder's map.csv, chara.csv and terrain.csv over them, the stages of
// tests/data/tactical/map under "data/map/", the database loaded and the
// terrain table built. Game services are a fresh in-memory stand-in per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/local_war_scene.h"
#include "engine/game_services.h"
#include "units/war_scene.h"

namespace StageFixture {

// Builds the folder and loads the tables (once per program).
void install();

// Writes "data/map/<name>.tmx" with the given bytes.
void writeStage(const std::string& name, const std::string& bytes);

// The bytes of a file of tests/data/tactical.
std::string dataFile(const std::string& relativePath);

// Names of the files of a folder of tests/data/tactical, sorted.
std::vector<std::string> dataFiles(const std::string& folder);

// Runs `body` and returns what it wrote to the log (standard output).
template <class Body>
std::string logOf(Body body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

}  // namespace StageFixture

// Installs the folder, a fresh set of game services and an empty war scene
// for each test.
class StageTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Zorel::LocalGameServices game;
    LocalWarScene war;
};
