// The bridge on the desktop: no Java VM. Links go to the host's link handler, the player's name is the
// account's, the leaderboard is the local one; every other call is a no-op with its default result.
#include "platform/ObjCalls.h"

#include "engine/Jni.h"
#include "engine/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int g_boardsShown = 0;
void CountBoard() { ++g_boardsShown; }

TEST(BridgeWithoutVm, DefaultsBeforeTheHostSpeaks) {
    ASSERT_EQ(eng::jni::getJavaVM(), nullptr);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "");
    EXPECT_FALSE(ObjCalls::isTablet());
    EXPECT_FALSE(ObjCalls::AdsBannerIsVisibled());
}

TEST(BridgeWithoutVm, EveryCallIsANoOpWithItsDefault) {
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
    ObjCalls::OpenURL("https://example.org"); // no link handler: nothing opens
    ObjCalls::OpenURL(nullptr);
    ObjCalls::SendMailTo("a", nullptr);
    ObjCalls::CloseGameCenter();
    ObjCalls::ShowAchievement();
    ObjCalls::ShowLeaderboard(); // no local board installed
    ObjCalls::ReportScore(10, "board");
    ObjCalls::ReportAchievement(1, "ach");
    ObjCalls::ShowMoreApps();
    ObjCalls::CheckAppUpdate(false);

    EXPECT_FALSE(ObjCalls::ADS_HasInterstitialCached());
    EXPECT_EQ(ObjCalls::RequestReview(), 0);
    EXPECT_STREQ(ObjCalls::GetDeviceID(), "");
    EXPECT_EQ(ObjCalls::GetPlayerID(), nullptr);
    EXPECT_TRUE(ObjCalls::IsConnectionAvailable());
    EXPECT_TRUE(ObjCalls::IsGameCenterAvailable());
}

TEST(BridgeWithoutVm, TheDesktopAnswersLinksTheNameAndTheLeaderboard) {
    std::vector<std::string> opened;
    eng::setLinkHandler([&](const std::string& url) { opened.push_back(url); });
    ObjCalls::OpenURL("https://example.org/news");
    ObjCalls::OpenURL("file:///etc/passwd"); // not a web address: never handed on
    ObjCalls::OpenURL(nullptr);
    ObjCalls::ShowMoreApps();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/news", PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID}));
    eng::setLinkHandler(nullptr);

    g_boardsShown = 0;
    ObjCalls::SetLocalLeaderboard(&CountBoard);
    ObjCalls::ShowLeaderboard();
    EXPECT_EQ(g_boardsShown, 1);
    ObjCalls::SetLocalLeaderboard(nullptr);
    ObjCalls::ShowLeaderboard();
    EXPECT_EQ(g_boardsShown, 1);

    const std::string account = eng::accountName();
    const char* name = ObjCalls::GetPlayerName();
    if (account.empty()) {
        EXPECT_EQ(name, nullptr);
    } else {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, account);
    }

    // Ads and the review request stay silent.
    ObjCalls::ADS_ShowInterstitial(0);
    EXPECT_EQ(ObjCalls::RequestReview(), 0);
}

TEST(BridgeWithoutVm, BannerFlagAndPackageNameStillHold) {
    ObjCalls::AdsBannerVisibled(true);
    EXPECT_TRUE(ObjCalls::AdsBannerIsVisibled());
    ObjCalls::AdsBannerVisibled(false);
    EXPECT_FALSE(ObjCalls::AdsBannerIsVisibled());

    ObjCalls::SetPackageName(std::string(300, 'p').c_str());
    EXPECT_EQ(std::string(ObjCalls::GetPackageName()), std::string(255, 'p'));
    ObjCalls::SetPackageName(nullptr);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "");
}

// The cut at 255 bytes falls inside a character: the whole character goes, so the name stays UTF-8.
TEST(BridgeWithoutVm, APackageNameCutNeverSplitsACharacter) {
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
