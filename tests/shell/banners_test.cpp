#include <cstdlib>
#include <filesystem>

#include "platform/testing_os.h"
#include "shell/banners.h"
#include "shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

class BannersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setenv("ZOREL_SERVER", "http://banners.test/game", 1);
        platform::testing::SetHttpHandler([this](const std::string& url) -> std::optional<std::string> {
            requests.push_back(url);
            if (url.ends_with("banner.txt")) return reply;
            auto found = pictures.find(url.substr(url.rfind('/') + 1));
            return found == pictures.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    }
    void TearDown() override {
        platform::testing::SetHttpHandler({});
        unsetenv("ZOREL_SERVER");
        for (const char* name : {"data/a.png", "data/b.png"}) fs::remove(name);
        ShellTest::TearDown();
    }

    std::string reply = "0,a.png,b.png,https://example.test/news\r\n";
    std::map<std::string, std::string> pictures = {{"a.png", png}, {"b.png", png}};
    std::vector<std::string> requests;
};

TEST_F(BannersTest, PicturesAreDownloadedOnceAndTheNamesSet) {
    fetchTitleBanners();
    EXPECT_EQ(requests, (std::vector<std::string>{"http://banners.test/game/banner/banner.txt",
                                                  "http://banners.test/game/banner/a.png",
                                                  "http://banners.test/game/banner/b.png"}));
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), png);
    EXPECT_EQ(gameEnv->bannerNames[0], "a.png");
    EXPECT_EQ(gameEnv->bannerNames[1], "b.png");
    EXPECT_EQ(gameEnv->bannerLink, "https://example.test/news");
    requests.clear();
    pictures["a.png"] = png + "changed";
    fetchTitleBanners();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(ShellFixture::readGameFile("data/a.png"), png);
    EXPECT_EQ(gameEnv->bannerNames[0], "a.png");
}

TEST_F(BannersTest, RepliesThatNameNoBanner) {
    for (const char* text : {"1,a.png,b.png,https://x/", "0,a.png", "0,../x.png,b.png,https://x/", "0,/x.png,b.png",
                             "0,.png,b.png", "0,a.txt,b.png", "0,a b.png,b.png", ""}) {
        SCOPED_TRACE(text);
        reply = text;
        requests.clear();
        fetchTitleBanners();
        EXPECT_EQ(requests.size(), 1u);
        EXPECT_TRUE(gameEnv->bannerNames[0].empty());
        EXPECT_TRUE(gameEnv->bannerLink.empty());
        EXPECT_FALSE(fs::exists("data/a.png"));
        EXPECT_FALSE(fs::exists("x.png"));
    }
}

TEST_F(BannersTest, OnlyAWholePngIsStored) {
    reply = "0,a.png,b.png";
    pictures["a.png"] = "<html>not found</html>";
    pictures["b.png"] = png + std::string(102400, 'x');  // longer than a banner picture may be
    fetchTitleBanners();
    EXPECT_FALSE(fs::exists("data/a.png"));
    EXPECT_FALSE(fs::exists("data/b.png"));
    EXPECT_TRUE(gameEnv->bannerLink.empty());
}

TEST_F(BannersTest, NoServerMeansNoRequest) {
    unsetenv("ZOREL_SERVER");
    gameEnv->steam = true;
    fetchTitleBanners();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(gameEnv->bannerNames[0].empty());
    EXPECT_EQ(gameEnv->userName, "SteamUser");
    setenv("ZOREL_SERVER", "file:///etc/", 1);
    fetchTitleBanners();
    EXPECT_TRUE(requests.empty());
}

TEST(PictureNameTest, PlainNamesOnly) {
    EXPECT_TRUE(isPlainPictureName("banner_2024-01.png"));
    for (const char* name : {"", ".png", ".hidden.png", "a.PNG", "a/b.png", "a\\b.png", "a.png.exe", "..png"}) {
        EXPECT_FALSE(isPlainPictureName(name)) << name;
    }
    EXPECT_FALSE(isPlainPictureName(std::string(61, 'a') + ".png"));
    EXPECT_TRUE(isPlainPictureName(std::string(60, 'a') + ".png"));
}

}  // namespace
