/*
 * Checks path lookup, child counting and attribute reads of Zorel::XML on small files written to
 * the working directory. The fixture writes and parses its own atlas before each of its tests,
 * while the last test uses an absent and a truncated file. An element from find serves as the root
 * for count and at, whose result goes on to attribute.
 */
#include "engine/xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

class XmlTest : public testing::Test {
protected:
    void SetUp() override {
        path = std::string("xml_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the parser opens it.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"x.png\">\n"
                               "  <sprite n=\"a\" x=\"1\"/>\n  <other/>\n  <sprite n=\"b\" x=\"22\"/>\n"
                               "  <group><inner n=\"deep\"/></group>\n</TextureAtlas>\n";
        document = std::make_unique<Zorel::XML>(path.c_str());
    }
    std::string path;
    std::unique_ptr<Zorel::XML> document;
    Zorel::XML& xml() { return *document; }
};

TEST_F(XmlTest, FindsCountsAndReadsAttributes) {
    Zorel::XML::Element* root = xml().find("TextureAtlas");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(xml().find("TextureAtlas/"), root);
    EXPECT_EQ(xml().count(root, "sprite"), 2);
    // Indexes start at 0: 1 is the second sprite, skipping the other element between them, and 2
    // is past the end.
    EXPECT_EQ(xml().attribute(xml().at(root, "sprite", 1), "n"), "b");
    EXPECT_EQ(int(xml().attribute(xml().at(root, "sprite", 1), "x")), 22);
    EXPECT_EQ(xml().at(root, "sprite", 2), nullptr);
    EXPECT_EQ(xml().attribute(root, "imagePath"), "x.png");
    EXPECT_EQ(xml().attribute(root, "w"), "");
    EXPECT_EQ(int(xml().attribute(root, "w")), 0);
}

TEST_F(XmlTest, PathsThroughMissingElementsFindNothing) {
    Zorel::XML::Element* root = xml().find("TextureAtlas");
    // A missing step before the last gives -1; a missing last step just counts 0.
    EXPECT_EQ(xml().count(root, "a/sprite"), -1);
    EXPECT_EQ(xml().count(root, "nothing"), 0);
    EXPECT_EQ(xml().at(root, "a/sprite", 0), nullptr);
    EXPECT_EQ(xml().attribute(xml().at(root, "group/inner", 0), "n"), "deep");
    EXPECT_EQ(xml().count(root, "group/inner"), 1);
    // An empty step inside a path matches nothing, though a trailing slash is ignored.
    EXPECT_EQ(xml().find("TextureAtlas//sprite"), nullptr);
    EXPECT_EQ(xml().find("TextureAtlas/group/inner")->Attribute("n"), std::string("deep"));
    EXPECT_EQ(xml().find("Missing/sprite"), nullptr);
}

TEST(XmlFileTest, MissingOrBrokenFilesHaveNoElements) {
    Zorel::XML missing("no_such_file.xml");
    EXPECT_EQ(missing.find("TextureAtlas"), nullptr);
    std::ofstream("xml_test_broken.xml") << "<TextureAtlas><sprite></TextureAtlas";
    Zorel::XML broken("xml_test_broken.xml");
    EXPECT_EQ(broken.find("TextureAtlas/sprite"), nullptr);
}

}  // namespace
