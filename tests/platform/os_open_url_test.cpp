/*
 * Pins down which strings OpenUrl accepts as web links, judged by return values and logs in a
 * headless set-up. An accepted link gives 0 and is added to the URL log unchanged; a refused one
 * gives -1 and leaves a warning in the kit log instead. The fixture empties both logs before each
 * test, since the checks compare their full contents or size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/net.h"
#include "platform/testing_files.h"
#include "platform/testing_os.h"

namespace {

class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        platform::testing::ClearOpenUrlLog();
        platform::testing::ClearKitLog();
    }
    void TearDown() override { platform::testing::ClearOpenUrlLog(); }
};

TEST_F(OpenUrl, OpensWebLinks) {
    // In the fourth link, 0x83 0x7b is one Shift-JIS character whose second byte alone would be
    // '{'. Parentheses and a lone '$' pass here, while the next test refuses them joined as "$(".
    const std::vector<std::string> links = {"https://example.test/event?id=3",
                                            "http://example.test/",
                                            "HTTPS://EXAMPLE.TEST/",
                                            "https://example.test/\x83\x7b",
                                            "https://example.test/wiki/A_(b)?q=1&r=%20#top",
                                            "https://example.test/$x"};
    for (const std::string& link : links) EXPECT_EQ(platform::OpenUrl(link.c_str()), 0) << link;
    EXPECT_EQ(platform::testing::OpenUrlLog(), links);
}

TEST_F(OpenUrl, RefusesEverythingElse) {
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/xterm",
        "data/banner.png",
        "C:\\Windows\\notepad.exe",
        "ftp://example.test/",
        "mailto:someone@example.test",
        " https://example.test/",  // leading blank
        "httpx://example.test/",
        "http:/example.test/",
        "https://example.test/\n--help",  // control bytes
        "https://example.test/\x1b[2J",
        "https://example.test/\x82",  // not Shift-JIS text
        "",
        nullptr,
        // Characters no URL holds, which a shell would act on.
        "https://example.test/a b",
        "https://example.test/\"x\"",
        "https://example.test/'x'",
        "https://example.test/`id`",
        "https://example.test/$(id)",
        "https://example.test/a\\b",
        "https://example.test/a|b",
        "https://example.test/<x>",
    };
    for (const char* url : refused) EXPECT_EQ(platform::OpenUrl(url), -1) << (url ? url : "null");
    EXPECT_TRUE(platform::testing::OpenUrlLog().empty());

    const std::vector<std::string> warnings = platform::testing::KitLog();
    // Every refusal, null and empty text included, must leave exactly one warning, in order. The
    // check stops the test on a mismatch, so the indexes below stay in range; entry 11 is the link
    // with the escape byte, which is logged as '?'.
    ASSERT_EQ(warnings.size(), std::size(refused));
    EXPECT_EQ(warnings[0], "[Warn]\tnot a web link, not opened: file:///etc/passwd\n");
    // Control bytes never reach the terminal.
    EXPECT_EQ(warnings[11], "[Warn]\tnot a web link, not opened: https://example.test/?[2J\n");
}

}  // namespace
