/*
 * Checks httpGet against a handler that replaces the network and records the requested address.
 * The caller sizes the buffer beforehand; the body is copied into it and the number of bytes
 * stored is returned.
 */
#include "engine/http.h"

#include <gtest/gtest.h>

#include "platform/testing_os.h"

namespace {

class HttpTest : public testing::Test {
protected:
    void SetUp() override {
        platform::testing::SetHttpHandler([this](const std::string& url) -> std::optional<std::string> {
            requested = url;
            if (url.find("missing") != std::string::npos) return std::nullopt;
            return body;
        });
    }
    // The handler captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { platform::testing::SetHttpHandler(nullptr); }

    std::string body;
    std::string requested;
};

TEST_F(HttpTest, StoresTheBodyWithoutResizingTheBuffer) {
    body = std::string(2500, 'b');
    Zorel::String buffer(4096, '\0');
    EXPECT_EQ(Zorel::httpGet("http://game.test/banner/banner.txt", buffer), 2500);
    EXPECT_EQ(requested, "http://game.test/banner/banner.txt");
    EXPECT_EQ(buffer.size(), 4096u);
    EXPECT_EQ(buffer.substr(0, 2500), body);
    EXPECT_EQ(buffer.find_first_not_of('\0', 2500), std::string::npos);
}

TEST_F(HttpTest, ALargerBodyFillsTheBufferExactly) {
    body = std::string(300, 'x');
    Zorel::String buffer(256, '\0');
    // The buffer's size is the limit: of 300 bytes the first 256 are stored, and the result counts
    // those, not the body's length.
    EXPECT_EQ(Zorel::httpGet("http://game.test/medal", buffer), 256);
    EXPECT_EQ(buffer, std::string(256, 'x'));
}

TEST_F(HttpTest, NothingArrivedLeavesTheBufferAsItWas) {
    Zorel::String buffer(16, '\0');
    EXPECT_EQ(Zorel::httpGet("http://game.test/missing", buffer), 0);
    EXPECT_EQ(buffer, Zorel::String(16, '\0'));
}

}  // namespace
