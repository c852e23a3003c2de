#include "platform/ObjCalls.h"

#include "engine/Utf8.h"
#include "platform/ObjCallsHost.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#ifndef PLUMTARN_STORE_DEV_URL
#error "the store settings come from the build"
#endif

namespace {

// Module state; lives until the process ends.
char g_packageName[256] = {};
bool g_tablet = false;
bool g_bannerVisible = false;
std::time_t g_lastInterstitial = 0;
std::string g_deviceId;
std::string g_playerId;
std::string g_playerName;
ObjCalls::Clock g_clock = nullptr;
ObjCallsHost* g_host = nullptr;

std::time_t Now() { return g_clock ? g_clock() : std::time(nullptr); }

// The installed host, or one that lacks every method.
ObjCallsHost& Host() {
    static ObjCallsHost none;
    return g_host ? *g_host : none;
}

// Replaces cache with the host's answer; the cache stays as it was when the host lacks the method.
void Fetch(std::optional<std::string> answer, std::string& cache) {
    if (answer) cache = std::move(*answer);
}

} // namespace

void ObjCalls::SetHost(ObjCallsHost* host) { g_host = host; }

void ObjCalls::SetClock(Clock clock) { g_clock = clock; }

void ObjCalls::SetPackageName(const char* name) {
    // Cut where a whole character ends: a name cut inside a character would not be UTF-8 any more.
    const std::string kept = eng::utf8Prefix(name ? name : "", sizeof g_packageName - 1);
    std::memcpy(g_packageName, kept.c_str(), kept.size() + 1);
}

void ObjCalls::onCreate(const char* packageName, bool isTablet) {
    SetPackageName(packageName);
    g_tablet = isTablet;
    AuthenticateLocalUser();
    ADS_Init();
}

void ObjCalls::Reset() {
    g_packageName[0] = '\0';
    g_tablet = false;
    g_bannerVisible = false;
    g_lastInterstitial = 0;
    g_deviceId.clear();
    g_playerId.clear();
    g_playerName.clear();
    g_clock = nullptr;
    g_host = nullptr;
}

const char* ObjCalls::GetPackageName() { return g_packageName; }

bool ObjCalls::isTablet() { return g_tablet; }

bool ObjCalls::IsConnectionAvailable() { return true; }

bool ObjCalls::IsGameCenterAvailable() { return true; }

void ObjCalls::CheckAppUpdate(bool) {}

void ObjCalls::AuthenticateLocalUser() { Host().onGameCenterInit(); }

// The banner always sits at position code 8, the medium ad at 4.
void ObjCalls::ADS_Init() {
    g_lastInterstitial = Now();
    Host().onADS_Init();
    Host().onAdmobInit(8, 0, false);
    Host().onMediumAdsInit(4);
}

void ObjCalls::AdsBannerInit(int /*position*/, int offset, bool flag) { Host().onAdmobInit(8, offset, flag); }

void ObjCalls::AdsBannerShutdown() { Host().onAdmobShutdown(); }

void ObjCalls::AdsBannerVisibled(bool visible) {
    g_bannerVisible = visible; // kept even when the host lacks the method
    Host().onAdmobVisibled(visible);
}

bool ObjCalls::AdsBannerIsVisibled() { return g_bannerVisible; }

void ObjCalls::MediumAdsInit(int /*position*/) { Host().onMediumAdsInit(4); }

void ObjCalls::MediumAdsShutdown() { Host().onMediumAdsShutdown(); }

void ObjCalls::MediumAdsVisibled(bool visible) { Host().onMediumAdsVisibled(visible); }

void ObjCalls::ADS_ShowInterstitial(int wait) {
    if (Now() < g_lastInterstitial + wait) return; // too soon since the last one
    // Nothing cached yet: the wait is left alone so the next call asks again.
    if (!ADS_HasInterstitialCached()) return;
    Host().onCB_Show();
    g_lastInterstitial = Now();
}

bool ObjCalls::ADS_HasInterstitialCached() { return Host().onCB_HasCache() == 1; }

void ObjCalls::ADS_ResetInterstitialWaittime() { g_lastInterstitial = Now(); }

void ObjCalls::SleepEnabled(bool enabled) { Host().onSleepEnabled(enabled); }

void ObjCalls::OpenURL(const char* url) { Host().onCallOpenUrl(url); }

void ObjCalls::SendMailTo(const char* first, const char* second) { Host().onSendMail(first, second); }

const char* ObjCalls::GetDeviceID() {
    Fetch(Host().getUniquePsuedoID(), g_deviceId);
    return g_deviceId.c_str();
}

int ObjCalls::RequestReview() { return Host().onRequestReview() == 1 ? 1 : 0; }

const char* ObjCalls::GetPlayerID() {
    Fetch(Host().onGetPlayerID(), g_playerId);
    return g_playerId.empty() ? nullptr : g_playerId.c_str();
}

const char* ObjCalls::GetPlayerName() {
    Fetch(Host().onGetPlayerName(), g_playerName);
    return g_playerName.empty() ? nullptr : g_playerName.c_str();
}

void ObjCalls::CloseGameCenter() { Host().onCloseGameCenter(); }

void ObjCalls::ShowAchievement() { Host().onShowAchievement(); }

void ObjCalls::ShowLeaderboard() { Host().onShowLeaderboards(); }

void ObjCalls::ReportScore(int score, const char* boardId) { Host().onReportScore(score, boardId, 0); }

void ObjCalls::ReportAchievement(int value, const char* achievementId) {
    Host().onReportAchievement(value, achievementId, 1);
}

void ObjCalls::ShowMoreApps() { OpenURL(PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID); }
