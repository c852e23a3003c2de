// The bridge under a real JVM: the test class com.Velmora.ObjCalls records what the core calls and calls the
// core's exports as the host would; com.Velmora.engine.EngineSound records what the Java audio backend plays.
#include "platform/ObjCalls.h"
#include "platform/java/JavaCalls.h"

#include "engine/System.h"
#include "engine/backend/java/JavaAudio.h"
#include "engine/backend/java/Jni.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the bridge against a live Java VM and compares the text the Java side recorded with what
// each call should have caused. StartJvm creates the VM and registers the native methods; Bridge
// then gives the core that VM, a JavaCalls host and a test clock, and resets the recorder before
// each test. Tests steer Java's answers through static fields, make a call and read the record,
// which reading empties. HostSound adds a second recorder and sound files for the audio backend.
// The VM, g_env and the class reference are shared by the whole process, and g_env is good only on
// the thread that ran StartJvm.
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
jclass g_class = nullptr;
// The time in seconds as the core sees it. Tests move it by assignment; SetUp does not reset it,
// so it carries over from one test to the next.
std::time_t g_now = 0;

std::time_t TestClock() { return g_now; }

// Registered as Java's advanceClock, so that time can pass in the middle of a call into the host.
void JNICALL AdvanceClock(JNIEnv*, jclass, jint seconds) { g_now += seconds; }

// One VM per process, started on first use (listing the tests starts none).
void StartJvm() {
    // Both fixtures' suites come through here, and a process cannot create a second VM, so later
    // calls leave at once.
    if (g_vm) return;
    // The first option points into this string, so it has to live until JNI_CreateJavaVM returns.
    std::string classPath = std::string("-Djava.class.path=") + PLUMTARN_TEST_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr}, // leave the process's signals to the test runner
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
        {const_cast<char*>("-Xshare:auto"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the VM does not know makes creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args), JNI_OK);

    jclass local = g_env->FindClass("com/Velmora/ObjCalls");
    ASSERT_NE(local, nullptr);
    // The local reference from FindClass is tied to this thread and deleted below; the global one
    // keeps the class usable for all later tests.
    g_class = static_cast<jclass>(g_env->NewGlobalRef(local));
    g_env->DeleteLocalRef(local);

    // Each entry binds a Java native method, by name and signature, to the core's export.
    // RegisterNatives fails if the class has no native method with that exact pair, so a changed
    // Java declaration shows up here and not at the first call.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("onCreate"), const_cast<char*>("(Ljava/lang/String;Z)V"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_onCreate)},
        {const_cast<char*>("SetPackageName"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_SetPackageName)},
        {const_cast<char*>("GetUnityAdsID"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetUnityAdsID)},
        {const_cast<char*>("GetAdmobAppID"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetAdmobAppID)},
        {const_cast<char*>("GetAdmobID"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetAdmobID)},
        {const_cast<char*>("GetAdmobFS"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetAdmobFS)},
        {const_cast<char*>("GetAdmobReward"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetAdmobReward)},
        {const_cast<char*>("GetRewardVideoEnabled"), const_cast<char*>("()I"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetRewardVideoEnabled)},
        {const_cast<char*>("GetInterstitialEnabled"), const_cast<char*>("()I"),
         reinterpret_cast<void*>(&Java_com_Velmora_ObjCalls_GetInterstitialEnabled)},
        {const_cast<char*>("advanceClock"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(&AdvanceClock)},
    };
    ASSERT_EQ(g_env->RegisterNatives(g_class, natives, sizeof natives / sizeof natives[0]), JNI_OK);
}

struct Bridge : ::testing::Test {
    static void SetUpTestSuite() { StartJvm(); }
    void SetUp() override {
        // Stops the test here if the VM could not be created, before anything uses a null g_env.
        ASSERT_NE(g_vm, nullptr);
        eng::jni::setJavaVM(g_vm);
        ObjCalls::SetHost(&m_java); // as the library's load hook does
        ObjCalls::SetClock(&TestClock);
        // The Java class keeps its static fields and its record for the life of the process;
        // without the reset one test's answers would steer the next.
        CallJava("reset", "()V");
        ASSERT_FALSE(g_env->ExceptionCheck());
    }
    void TearDown() override {
        EXPECT_FALSE(g_env->ExceptionCheck()) << "a Java exception was left pending";
        // Cleared even after the check above failed, because most JNI functions must not be called
        // while an exception is pending and the next test would start with it.
        g_env->ExceptionClear();
        ReleaseGameWorld();
    }

    // Calls a static void method of the test class. The arguments go through as C varargs,
    // unchecked, so their types must match the signature: a Java boolean needs a jboolean, as
    // HostCreate passes.
    static void CallJava(const char* name, const char* signature, ...) {
        jmethodID m = g_env->GetStaticMethodID(g_class, name, signature);
        ASSERT_NE(m, nullptr) << name;
        va_list args;
        va_start(args, signature);
        g_env->CallStaticVoidMethodV(g_class, m, args);
        va_end(args);
    }
    // Copies the text and deletes the caller's local reference, so s must not be used afterwards.
    // The test thread does not return to Java, which would free such references, so they would
    // pile up. A Java null becomes "<null>" and stays distinct from an empty string.
    static std::string JavaString(jstring s) {
        if (!s) return "<null>";
        const char* chars = g_env->GetStringUTFChars(s, nullptr);
        std::string out = chars;
        g_env->ReleaseStringUTFChars(s, chars);
        g_env->DeleteLocalRef(s);
        return out;
    }
    static std::string CallJavaString(const char* name) {
        jmethodID m = g_env->GetStaticMethodID(g_class, name, "()Ljava/lang/String;");
        return JavaString(static_cast<jstring>(g_env->CallStaticObjectMethod(g_class, m)));
    }
    // The calls the core made since the last look, one per line.
    static std::string Calls() { return CallJavaString("takeCalls"); }

    static void SetInt(const char* field, int value) {
        g_env->SetStaticIntField(g_class, g_env->GetStaticFieldID(g_class, field, "I"), value);
    }
    // A null value stores a Java null, which is another case than the empty string.
    static void SetString(const char* field, const char* value) {
        jstring s = value ? g_env->NewStringUTF(value) : nullptr;
        g_env->SetStaticObjectField(g_class, g_env->GetStaticFieldID(g_class, field, "Ljava/lang/String;"), s);
        if (s) g_env->DeleteLocalRef(s);
    }
    // SetHost gets this member's address, so the host lives only as long as the fixture, and each
    // test installs its own.
    JavaCalls m_java;

    // Goes the way a real host does: C++ calls Java's hostCreate, which calls back into the
    // registered onCreate.
    static void HostCreate(const std::string& packageName, bool tablet) {
        jstring s = g_env->NewStringUTF(packageName.c_str());
        CallJava("hostCreate", "(Ljava/lang/String;Z)V", s, static_cast<jboolean>(tablet));
        g_env->DeleteLocalRef(s);
    }
};

TEST_F(Bridge, HostCreateRecordsPackageAndTabletThenSignsInAndStartsAds) {
    HostCreate("com.example.birds", true);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "com.example.birds");
    EXPECT_TRUE(ObjCalls::isTablet());
    EXPECT_EQ(Calls(), "onGameCenterInit()\nonADS_Init()\nonAdmobInit(8,0,false)\nonMediumAdsInit(4)");
    // A second create has to overwrite the tablet flag with false, not just set it when true.
    HostCreate("com.example.phone", false);
    EXPECT_FALSE(ObjCalls::isTablet());
}

TEST_F(Bridge, PackageNameKeepsAtMost255Characters) {
    std::string longName;
    // Running letters, not one repeated, show that the start of the name is kept: the last
    // character kept, index 254, is 'u' (254 % 26 = 20).
    for (int i = 0; i < 300; ++i) longName.push_back(static_cast<char>('a' + i % 26));
    HostCreate(longName, false);
    EXPECT_EQ(std::string(ObjCalls::GetPackageName()), longName.substr(0, 255));
    // Drops what onCreate recorded, so the check at the end sees only the calls SetPackageName
    // causes.
    Calls();

    jstring s = g_env->NewStringUTF("com.example.short");
    CallJava("hostSetPackageName", "(Ljava/lang/String;)V", s);
    g_env->DeleteLocalRef(s);
    EXPECT_STREQ(ObjCalls::GetPackageName(), "com.example.short");
    EXPECT_EQ(Calls(), ""); // only onCreate calls into the host
}

TEST_F(Bridge, SettingsExports) {
    const std::string expected = std::string(PLUMTARN_UNITY_ADS_ID) + "|" + PLUMTARN_ADMOB_APP_ID + "|" +
        PLUMTARN_ADMOB_BANNER_ID + "|" + PLUMTARN_ADMOB_FS_ID + "|[]|0|1";
    // Java calls the registered getters and joins their results with bars, so the values have
    // crossed from the core into Java and back.
    EXPECT_EQ(CallJavaString("hostSettings"), expected);
    EXPECT_EQ(Calls(), "");
}

TEST_F(Bridge, InterstitialWaitsSinceStartAndSinceTheLastShow) {
    g_now = 1000;
    // Starts the wait at 1000, so the call at 1010 is refused although no ad has been shown yet.
    ObjCalls::ADS_Init();
    Calls();
    SetInt("hasCache", 1);
    // Run in order, as each show moves the start of the wait. The show at 1070 makes 1129 too
    // early (59 s) and 1130 just enough (60 s), so the limit itself counts as waited.
    const struct {
        std::time_t now;
        const char* calls;
    } steps[] = {
        {1010, ""},                             // 10 s after start
        {1070, "onCB_HasCache()\nonCB_Show()"}, // 70 s after start
        {1080, ""},                             // 10 s after the show
        {1129, ""},
        {1130, "onCB_HasCache()\nonCB_Show()"}, // exactly the wait
    };
    for (const auto& step : steps) {
        g_now = step.now;
        ObjCalls::ADS_ShowInterstitial(60);
        EXPECT_EQ(Calls(), step.calls) << "at " << step.now;
    }
    // The time is taken again after the show: a show that takes 30 s starts the wait at its end.
    SetInt("showAdvancesClock", 30);
    g_now = 1200;
    ObjCalls::ADS_ShowInterstitial(60);
    EXPECT_EQ(Calls(), "onCB_HasCache()\nonCB_Show()");
    SetInt("showAdvancesClock", 0);
    // The show at 1200 moved the clock to 1230, so only 50 s have passed here and nothing may
    // show. Counted from the start of that show it would be 80 s. At 1290 the 60 s are full.
    g_now = 1280;
    ObjCalls::ADS_ShowInterstitial(60);
    EXPECT_EQ(Calls(), "");
    g_now = 1290;
    ObjCalls::ADS_ShowInterstitial(60);
    EXPECT_EQ(Calls(), "onCB_HasCache()\nonCB_Show()");
}

TEST_F(Bridge, NoCachedAdLeavesTheWaitSoTheNextCallAsksAgain) {
    g_now = 5000;
    ObjCalls::ADS_ResetInterstitialWaittime();
    g_now = 5030;
    ObjCalls::ADS_ShowInterstitial(60);
    EXPECT_EQ(Calls(), ""); // the reset counts as a show
    g_now = 5100;
    // The clock stands at 5100, 100 s after the reset. Each round has to ask the host again: if an
    // ask without a show restarted the wait, the second round would record nothing. The answers 2
    // and -1 do not count as a cached ad.
    for (int cached : {0, 2, -1, 0}) {
        SetInt("hasCache", cached);
        ObjCalls::ADS_ShowInterstitial(60);
        EXPECT_EQ(Calls(), "onCB_HasCache()") << cached;
    }
    SetInt("hasCache", 1);
    ObjCalls::ADS_ShowInterstitial(60);
    EXPECT_EQ(Calls(), "onCB_HasCache()\nonCB_Show()");
}

TEST_F(Bridge, HasCachedOnlyForOne) {
    // A plain conversion to bool would take 2 and -1 for yes as well.
    for (int cached : {1, 0, 2, -1}) {
        SetInt("hasCache", cached);
        EXPECT_EQ(ObjCalls::ADS_HasInterstitialCached(), cached == 1) << cached;
    }
}

TEST_F(Bridge, BannerFlagIsKeptWhenTheHostLacksTheMethod) {
    ObjCalls::AdsBannerVisibled(true);
    EXPECT_TRUE(ObjCalls::AdsBannerIsVisibled());
    ObjCalls::AdsBannerVisibled(false);
    EXPECT_FALSE(ObjCalls::AdsBannerIsVisibled());
    // A failed JNI method lookup leaves a NoSuchMethodError pending, so the core has to clear it
    // too, or TearDown would report it.
    EXPECT_EQ(Calls(), "");
}

TEST_F(Bridge, CallsCarryTheirArguments) {
    // The first arguments of AdsBannerInit and MediumAdsInit do not reach the host: 3 arrives as 8
    // and 9 as 4. The last argument of onReportScore and onReportAchievement is added by the
    // bridge. CheckAppUpdate records nothing.
    const struct {
        void (*call)();
        std::string expected;
    } cases[] = {
        {[] { ObjCalls::AuthenticateLocalUser(); }, "onGameCenterInit()"},
        {[] { ObjCalls::AdsBannerInit(3, 25, true); }, "onAdmobInit(8,25,true)"},
        {[] { ObjCalls::AdsBannerShutdown(); }, "onAdmobShutdown()"},
        {[] { ObjCalls::MediumAdsInit(9); }, "onMediumAdsInit(4)"},
        {[] { ObjCalls::MediumAdsShutdown(); }, "onMediumAdsShutdown()"},
        {[] { ObjCalls::MediumAdsVisibled(true); }, "onMediumAdsVisibled(true)"},
        {[] { ObjCalls::MediumAdsVisibled(false); }, "onMediumAdsVisibled(false)"},
        {[] { ObjCalls::SleepEnabled(false); }, "onSleepEnabled(false)"},
        {[] { ObjCalls::OpenURL("https://example.org/v\xc3\xb6gel"); },
         "onCallOpenUrl(https://example.org/v\xc3\xb6gel)"},
        {[] { ObjCalls::SendMailTo("to@example.org", "Hello"); }, "onSendMail(to@example.org,Hello)"},
        {[] { ObjCalls::CloseGameCenter(); }, "onCloseGameCenter()"},
        {[] { ObjCalls::ShowAchievement(); }, "onShowAchievement()"},
        {[] { ObjCalls::ShowLeaderboard(); }, "onShowLeaderboards()"},
        {[] { ObjCalls::ReportScore(123456, "board.total"); }, "onReportScore(123456,board.total,0)"},
        {[] { ObjCalls::ReportAchievement(100, "ach.first"); }, "onReportAchievement(100,ach.first,1)"},
        {[] { ObjCalls::ShowMoreApps(); },
         std::string("onCallOpenUrl(") + PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID ")"},
        {[] { ObjCalls::CheckAppUpdate(true); }, ""},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(Calls(), c.expected);
    }
    EXPECT_TRUE(ObjCalls::IsConnectionAvailable());
    EXPECT_TRUE(ObjCalls::IsGameCenterAvailable());
}

// The Java host answers links and the player's name itself: nothing goes to the engine's link handler.
TEST_F(Bridge, WithAJavaHostTheDesktopAnswersNothing) {
    std::vector<std::string> opened;
    eng::setLinkHandler([&](const std::string& url) { opened.push_back(url); });
    SetString("playerName", "Robin");
    ObjCalls::OpenURL("https://example.org");
    ObjCalls::ShowMoreApps();
    ObjCalls::ShowLeaderboard();
    // Fetched before the record is read, so the call appears in it. The text is compared only
    // after Calls has made more JNI calls, so the pointer has to outlast them.
    const char* name = ObjCalls::GetPlayerName();
    EXPECT_EQ(Calls(),
              std::string("onCallOpenUrl(https://example.org)\nonCallOpenUrl(") +
                  PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID ")\nonShowLeaderboards()\nonGetPlayerName()");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Robin");
    EXPECT_EQ(opened, std::vector<std::string>{});
    eng::setLinkHandler(nullptr);
}

TEST_F(Bridge, RequestReviewOnlyOneForOne) {
    // 256 + 1 catches a result narrowed to one byte: 257 would be cut to 1 and pass for a yes.
    for (int answer : {1, 0, 2, -1, 256 + 1}) {
        SetInt("review", answer);
        EXPECT_EQ(ObjCalls::RequestReview(), answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(Calls(), "onRequestReview()");
    }
}

TEST_F(Bridge, PlayerStringsAreNullWhileEmpty) {
    const struct {
        const char* field;
        const char* (*get)();
    } getters[] = {{"playerName", &ObjCalls::GetPlayerName}, {"playerId", &ObjCalls::GetPlayerID}};
    for (const auto& g : getters) {
        SCOPED_TRACE(g.field);
        SetString(g.field, "");
        EXPECT_EQ(g.get(), nullptr); // not signed in yet
        // The star is three bytes in UTF-8 and has to come back unchanged from its trip through a
        // Java string.
        SetString(g.field, "Robin \xe2\x98\x85");
        const char* text = g.get();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "Robin \xe2\x98\x85");
        // Set after a real name, so a getter that handed out its earlier text again would fail
        // here.
        SetString(g.field, nullptr);
        EXPECT_EQ(g.get(), nullptr);
    }
}

TEST_F(Bridge, DeviceIdIsFetchedEachTime) {
    SetString("deviceId", "dev-1");
    EXPECT_STREQ(ObjCalls::GetDeviceID(), "dev-1");
    // Changed between the two calls, so an id remembered from the first would show.
    SetString("deviceId", "dev-2");
    EXPECT_STREQ(ObjCalls::GetDeviceID(), "dev-2");
    EXPECT_EQ(Calls(), "getUniquePsuedoID()\ngetUniquePsuedoID()");
}

TEST_F(Bridge, HostExceptionsDoNotEscape) {
    // Names the Java method that is to throw. It records its call first, so it still appears
    // below, and the three calls after it have to go ahead.
    SetString("throwIn", "onGameCenterInit");
    HostCreate("com.example.birds", false);
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_EQ(Calls(), "onGameCenterInit()\nonADS_Init()\nonAdmobInit(8,0,false)\nonMediumAdsInit(4)");

    const struct {
        const char* method;
        void (*call)();
    } cases[] = {
        {"onCallOpenUrl", [] { ObjCalls::OpenURL("x"); }},
        {"onRequestReview", [] { EXPECT_EQ(ObjCalls::RequestReview(), 0); }},
        {"onGetPlayerName", [] { EXPECT_EQ(ObjCalls::GetPlayerName(), nullptr); }},
        {"onCB_HasCache",
         [] {
             // Takes the clock far past the last show or reset, so that the wait cannot be what
             // stops the ad.
             g_now += 100000;
             ObjCalls::ADS_ShowInterstitial(0);
         }},
    };
    // Both answers are set to yes, so the 0 from RequestReview and the missing onCB_Show can only
    // come from the exception.
    SetInt("review", 1);
    SetInt("hasCache", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        SetString("throwIn", c.method);
        c.call();
        EXPECT_FALSE(g_env->ExceptionCheck());
        // The record is the method alone; after onCB_HasCache threw, no show may follow.
        EXPECT_EQ(Calls(), std::string(c.method) + (std::strcmp(c.method, "onCallOpenUrl") == 0 ? "(x)" : "()"));
    }
}

TEST_F(Bridge, CallsFromAnotherAttachedThread) {
    // The render thread is not the thread that made the VM; the engine attaches it.
    std::string seen;
    std::thread render([&seen] {
        ObjCalls::ShowLeaderboard();
        // A JNIEnv belongs to one thread, so g_env and the helpers built on it cannot be used
        // here.
        JNIEnv* env = eng::jni::getEnv();
        // On a thread attached from native code FindClass asks the system class loader, which
        // finds the class through the class path given to StartJvm.
        jclass cls = env->FindClass("com/Velmora/ObjCalls");
        jmethodID m = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
        const char* chars = env->GetStringUTFChars(s, nullptr);
        seen = chars;
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(cls);
        // Ends the thread's tie to the VM; env and its local references are dead from here on,
        // which is why the text was copied out before.
        g_vm->DetachCurrentThread();
    });
    render.join();
    EXPECT_EQ(seen, "onShowLeaderboards()");
}

// Java's count of the live threads in the calling thread's group.
int JavaThreadCount(JNIEnv* env) {
    jclass cls = env->FindClass("java/lang/Thread");
    // env has to be the calling thread's own, as the count is made for that thread.
    int n = env->CallStaticIntMethod(cls, env->GetStaticMethodID(cls, "activeCount", "()I"));
    env->DeleteLocalRef(cls);
    return n;
}

TEST_F(Bridge, ANativeThreadTheEngineAttachedIsDetachedWhenItEnds) {
    const int before = JavaThreadCount(g_env);
    int during = 0;
    std::thread worker([&during] {
        JNIEnv* env = eng::jni::getEnv();
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(eng::jni::getEnv(), env) << "attached once";
        // Counted inside the worker while it is attached, so it includes the worker: one more than
        // before.
        during = JavaThreadCount(env);
    });
    // Nothing in the worker detaches it, so the engine has to do that as the thread ends, which is
    // before join returns.
    worker.join();
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(JavaThreadCount(g_env), before) << "the ended thread is no Java thread any more";
}

// The Java audio backend over the recording EngineSound of this folder, with sound files in a temporary folder.
struct HostSound : Bridge {
    void SetUp() override {
        Bridge::SetUp();
        jclass local = g_env->FindClass("com/Velmora/engine/EngineSound");
        ASSERT_NE(local, nullptr);
        m_sound = static_cast<jclass>(g_env->NewGlobalRef(local));
        g_env->DeleteLocalRef(local);
        g_env->CallStaticVoidMethod(m_sound, g_env->GetStaticMethodID(m_sound, "reset", "()V"));
        // The three files differ in length, 5, 7 and 11 bytes, so the byte count in a record tells
        // which file's contents reached the host.
        m_effect = tmp.write("bird.mp3", "12345");
        m_other = tmp.write("click.mp3", "1234567");
        m_music = tmp.write("music.mp3", std::string(11, 'm'));
    }
    void TearDown() override {
        // Deleting a global reference is allowed while an exception is pending, so
        // Bridge::TearDown can still find and report one.
        g_env->DeleteGlobalRef(m_sound);
        Bridge::TearDown();
    }
    std::string SoundCalls() {
        jmethodID m = g_env->GetStaticMethodID(m_sound, "takeCalls", "()Ljava/lang/String;");
        return JavaString(static_cast<jstring>(g_env->CallStaticObjectMethod(m_sound, m)));
    }

    TempDir tmp;
    jclass m_sound = nullptr;
    std::string m_effect, m_other, m_music;
};

TEST_F(HostSound, EveryCallReachesTheHostInOrderWithTheBytesOnlyWhenItLacksThem) {
    eng::JavaAudioBackend audio;
    audio.preloadEffect(m_effect);
    // The preload already handed over the 5 bytes, so this play records "-" in their place. The
    // ids count up from 1, and 0 stands for nothing played.
    EXPECT_EQ(audio.playEffect(m_effect, false), 1u);
    EXPECT_EQ(audio.playEffect(m_other, true), 2u);
    // After the unload the host lacks the sound again, so the next play has to send the 5 bytes
    // once more.
    audio.unloadEffect(m_effect);
    EXPECT_EQ(audio.playEffect(m_effect, false), 3u);
    // Cut to 1.0 before it is kept and before it goes to the host, which records 1.0.
    audio.setEffectsVolume(1.5f);
    EXPECT_EQ(audio.getEffectsVolume(), 1.0f);
    audio.preloadBackgroundMusic(m_music);
    audio.playBackgroundMusic(m_music, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Stopping with true drops the music's data: the next play sends the 11 bytes again, where the
    // first play after the preload sent "-".
    audio.stopBackgroundMusic(true);
    audio.playBackgroundMusic(m_music, false);
    audio.stopAllEffects();
    // The missing file leaves no line in the record below: the call ends before it reaches the
    // host.
    EXPECT_EQ(audio.playEffect(tmp.file("missing.mp3"), false), 0u) << "a file that cannot be read plays nothing";
    EXPECT_EQ(SoundCalls(),
              "preloadEffect " + m_effect + " 5\n" +                 //
                  "playEffect " + m_effect + " - false\n" +          //
                  "playEffect " + m_other + " 7 true\n" +            //
                  "unloadEffect " + m_effect + "\n" +                //
                  "playEffect " + m_effect + " 5 false\n" +          //
                  "setEffectsVolume 1.0\n" +                         //
                  "preloadBackgroundMusic " + m_music + " 11\n" +    //
                  "playBackgroundMusic " + m_music + " - true\n" +   //
                  "pauseBackgroundMusic\n" +                         //
                  "stopBackgroundMusic true\n" +                     //
                  "playBackgroundMusic " + m_music + " 11 false\n" + //
                  "stopAllEffects");
}

TEST_F(HostSound, MissingMethodsAndHostFailuresAreSilent) {
    eng::JavaAudioBackend audio;
    // The recording class has none of these three methods, so they leave no line in the record,
    // and each failed lookup has to be cleared.
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.25f) << "kept without the host's method";
    audio.stopEffect(4); // the host throws
    EXPECT_FALSE(g_env->ExceptionCheck());
    // The host records the call before it throws, which proves the method was reached and the
    // exception came from there.
    EXPECT_EQ(SoundCalls(), "stopEffect 4");
}

TEST_F(HostSound, WithoutTheHostsClassNothingPlays) {
    // The failed class lookup raises a Java exception, which the backend has to clear; from then
    // on its calls do without a host.
    eng::JavaAudioBackend audio("com/Velmora/engine/NoSuchSound");
    audio.preloadEffect(m_effect);
    EXPECT_EQ(audio.playEffect(m_effect, false), 0u);
    audio.playBackgroundMusic(m_music, true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setEffectsVolume(0.5f);
    // The volume is kept on the C++ side, so it reads back even though there is no host to set it
    // on.
    EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_EQ(SoundCalls(), "");
}

} // namespace
