// The bridge with the desktop's host, the browser's, and with none installed. The desktop opens links through the
// engine's link handler, names the player after the account and shows the local leaderboard; the browser does the
// same but names no player; every other call, and every call without a host, is a no-op with its default result.
#include "platform/DesktopCalls.h"
#include "platform/ObjCalls.h"
#include "platform/WebCalls.h"

#include "engine/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DesktopBridge : ::testing::Test {
    void SetUp() override {
        eng::setLinkHandler([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        eng::setLinkHandler(nullptr);
        ObjCalls::Reset();
    }
    std::vector<std::string> opened;
};

int g_boardsShown = 0;
void CountBoard() { ++g_boardsShown; }

TEST_F(DesktopBridge, DefaultsBeforeTheHostSpeaks) {
    EXPECT_STREQ(ObjCalls::GetPackageName(), "");
    EXPECT_FALSE(ObjCalls::isTablet());
    EXPECT_FALSE(ObjCalls::AdsBannerIsVisibled());
}

// Every call but those the desktop and the browser answer, without a host and with theirs.
TEST_F(DesktopBridge, EveryOtherCallIsANoOpWithItsDefault) {
    DesktopCalls desktop;
    WebCalls web;
    const struct {
        const char* name;
        ObjCallsHost* host;
    } hosts[] = {{"no host", nullptr}, {"desktop", &desktop}, {"web", &web}};
    for (const auto& [name, host] : hosts) {
        SCOPED_TRACE(name);
        ObjCalls::SetHost(host);
        ObjCalls::AuthenticateLocalUser();
        ObjCalls::ADS_Init();
        ObjCalls::AdsBannerInit(0, 0, true);
        ObjCalls::AdsBannerShutdown();
        ObjCalls::MediumAdsInit(1);
        ObjCalls::MediumAdsShutdown();
        ObjCalls::MediumAdsVisibled(true);
        ObjCalls::ADS_ShowInterstitial(0);
        ObjCalls::ADS_ResetInterstitialWaittime();
        ObjCalls::SleepEnabled(true);
        ObjCalls::SendMailTo("a", nullptr);
        ObjCalls::CloseGameCenter();
        ObjCalls::ShowAchievement();
        ObjCalls::ShowLeaderboard(); // no local board given
        ObjCalls::ReportScore(10, "board");
        ObjCalls::ReportAchievement(1, "ach");
        ObjCalls::CheckAppUpdate(false);

        EXPECT_FALSE(ObjCalls::ADS_HasInterstitialCached());
        EXPECT_EQ(ObjCalls::RequestReview(), 0);
        EXPECT_STREQ(ObjCalls::GetDeviceID(), "");
        EXPECT_EQ(ObjCalls::GetPlayerID(), nullptr);
        EXPECT_TRUE(ObjCalls::IsConnectionAvailable());
        EXPECT_TRUE(ObjCalls::IsGameCenterAvailable());
    }
}

TEST_F(DesktopBridge, WithoutAHostNoLinkOpensAndThePlayerIsUnknown) {
    ObjCalls::OpenURL("https://example.org/news");
    ObjCalls::ShowMoreApps();
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_EQ(ObjCalls::GetPlayerName(), nullptr);
}

TEST_F(DesktopBridge, TheDesktopAnswersLinksTheNameAndTheLeaderboard) {
    g_boardsShown = 0;
    DesktopCalls desktop(&CountBoard);
    ObjCalls::SetHost(&desktop);
    ObjCalls::OpenURL("https://example.org/news");
    ObjCalls::OpenURL("file:///etc/passwd"); // not a web address: never handed on
    ObjCalls::OpenURL(nullptr);
    ObjCalls::ShowMoreApps();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/news", PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID}));

    ObjCalls::ShowLeaderboard();
    EXPECT_EQ(g_boardsShown, 1);
    DesktopCalls withoutBoard;
    ObjCalls::SetHost(&withoutBoard);
    ObjCalls::ShowLeaderboard();
    EXPECT_EQ(g_boardsShown, 1);

    const std::optional<std::string> person = DesktopCalls::PersonName(eng::accountName());
    const char* name = ObjCalls::GetPlayerName();
    if (!person) {
        EXPECT_EQ(name, nullptr);
    } else {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, *person);
    }
}

// The full name or the login names the player; the superuser's account names nobody.
TEST_F(DesktopBridge, ThePlayerIsNamedAsAPersonNeverAsRoot) {
    const struct {
        const char* account;
        const char* person; // null: no name
    } cases[] = {
        {"Jane Doe", "Jane Doe"},
        {"jdoe", "jdoe"},
        {"\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e", "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e"},
        {"Rooted Tree", "Rooted Tree"},
        {"root", nullptr},
        {"Root", nullptr},
        {"", nullptr},
        {"  ", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> person = DesktopCalls::PersonName(c.account);
        EXPECT_EQ(person.has_value(), c.person != nullptr) << c.account;
        EXPECT_EQ(person.value_or("(none)"), c.person ? c.person : "(none)");
    }
}

TEST_F(DesktopBridge, TheBrowserAnswersLinksAndTheLeaderboardButNamesNoPlayer) {
    g_boardsShown = 0;
    WebCalls web(&CountBoard);
    ObjCalls::SetHost(&web);
    ObjCalls::OpenURL("http://example.org/help");
    ObjCalls::OpenURL("javascript:alert(1)"); // not a web address: never handed to the page
    ObjCalls::OpenURL(nullptr);
    ObjCalls::ShowMoreApps();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://example.org/help", PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID}));
    ObjCalls::ShowLeaderboard();
    EXPECT_EQ(g_boardsShown, 1);
    EXPECT_EQ(ObjCalls::GetPlayerName(), nullptr);
}

TEST_F(DesktopBridge, BannerFlagAndPackageNameStillHold) {
    ObjCalls::AdsBannerVisibled(true);
    EXPECT_TRUE(ObjCalls::AdsBannerIsVisibled());
    ObjCalls::AdsBannerVisibled(false);
    EXPECT_FALSE(ObjCalls::AdsBannerIsVisibled());

    ObjCalls::SetPackageName(std::string(300, 'p').c_str());
    EXPECT_EQ(std::string(ObjCalls::GetPackageName()), std::string(255, 'p'));
    ObjCalls::SetPackageName(nullptr);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "");

    // What any host does when it starts: the name and the tablet flag are kept.
    ObjCalls::onCreate("com.example.birds", true);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "com.example.birds");
    EXPECT_TRUE(ObjCalls::isTablet());
}

// The cut at 255 bytes falls inside a character: the whole character goes, so the name stays UTF-8.
TEST_F(DesktopBridge, APackageNameCutNeverSplitsACharacter) {
    const std::string twoByte = "\xC3\xA9"; // é
    const struct {
        std::string name;
        size_t kept;
    } cases[] = {
        {std::string(254, 'p') + twoByte, 254},              // é would need bytes 255 and 256
        {std::string(253, 'p') + twoByte + "x", 255},        // é ends at byte 255
        {std::string(252, 'p') + "\xE2\x82\xAC" + "x", 255}, // € ends at byte 255
        {std::string(253, 'p') + "\xE2\x82\xAC", 253},       // € would end at byte 256
    };
    for (const auto& c : cases) {
        ObjCalls::SetPackageName(c.name.c_str());
        EXPECT_EQ(std::string(ObjCalls::GetPackageName()), c.name.substr(0, c.kept));
    }
    ObjCalls::Reset();
    EXPECT_STREQ(ObjCalls::GetPackageName(), "");
}

} // namespace
