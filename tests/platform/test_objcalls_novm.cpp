// The bridge on the desktop: no Java VM, so every call is a no-op with its default result.
#include "platform/ObjCalls.h"

#include "engine/Jni.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    ObjCalls::OpenURL("https://example.org");
    ObjCalls::OpenURL(nullptr);
    ObjCalls::SendMailTo("a", nullptr);
    ObjCalls::CloseGameCenter();
    ObjCalls::ShowAchievement();
    ObjCalls::ShowLeaderboard();
    ObjCalls::ReportScore(10, "board");
    ObjCalls::ReportAchievement(1, "ach");
    ObjCalls::ShowMoreApps();
    ObjCalls::CheckAppUpdate(false);

    EXPECT_FALSE(ObjCalls::ADS_HasInterstitialCached());
    EXPECT_EQ(ObjCalls::RequestReview(), 0);
    EXPECT_STREQ(ObjCalls::GetDeviceID(), "");
    EXPECT_EQ(ObjCalls::GetPlayerID(), nullptr);
    EXPECT_EQ(ObjCalls::GetPlayerName(), nullptr);
    EXPECT_TRUE(ObjCalls::IsConnectionAvailable());
    EXPECT_TRUE(ObjCalls::IsGameCenterAvailable());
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
