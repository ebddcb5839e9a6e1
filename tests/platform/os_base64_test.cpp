#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Base64Decode, DecodesTileLayerData) {
    EXPECT_EQ(platform::Base64Decode("AgAAAAEAAAAAAAAADgAAAA=="),
              (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0}));
    // Layer data sits between the tags on lines of its own.
    EXPECT_EQ(platform::Base64Decode("\n   AgAA\r\n\tAAEA AAAA\n  "), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(Base64Decode, PaddingAndFullAlphabet) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TWFu", "Man"},
        {"+/+/", "\xfb\xff\xbf"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
         "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+"
         "AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
         "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==",
         [] {
             std::string all;
             for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
             return all;
         }()},
    };
    for (const Case& c : cases) {
        const Bytes decoded = platform::Base64Decode(c.text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes) << c.text;
    }
}

// Every malformed text fails as a whole: no partial result the map loader could
// mistake for a short layer.
TEST(Base64Decode, MalformedTextGivesNothing) {
    const char* cases[] = {
        "AgAAAAEAAAAAAAAADgAAAA",  // padding cut off
        "AgAAAAEAAAAAAAAADgAAA",   // truncated group
        "A",                       // one lone character
        "TQ=",                     // half the padding
        "T===",                    // too much padding
        "====",                    // padding only
        "TQ==TWFu",                // data after the padding
        "TQ==\n=",                 // padding after the padding
        "TW=u",                    // padding inside a group
        "TWFu!",                   // a character outside the alphabet
        "TW-u",                    // the URL-safe alphabet is not ours
        "TWFu\v",                  // white space we do not skip
        "\xc4\xbe\xbe\xbe",        // high bytes
    };
    for (const char* text : cases) EXPECT_TRUE(platform::Base64Decode(text).empty()) << text;
    EXPECT_TRUE(platform::Base64Decode(std::string_view("TW\0u", 4)).empty());
}

TEST(Base64Decode, EmptyOrBlankTextGivesNothing) {
    EXPECT_TRUE(platform::Base64Decode("").empty());
    EXPECT_TRUE(platform::Base64Decode(" \r\n\t").empty());
}

}  // namespace
