#pragma once
// The log lines a piece of a test writes, with the log switched on for it.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace testsupport {

// What `run` writes to the log.
template <class Run>
std::string logOf(Run run) {
    const bool wasEnabled = Zorel::logSettings().enabled;
    Zorel::logSettings().enabled = true;
    testing::internal::CaptureStdout();
    run();
    const std::string log = testing::internal::GetCapturedStdout();
    Zorel::logSettings().enabled = wasEnabled;
    return log;
}

// How many times `part` stands in `text`.
inline size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace testsupport
