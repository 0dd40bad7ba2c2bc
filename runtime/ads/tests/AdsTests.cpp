// The ad client headless: every request traced under the child-safety settings and nothing
// identifying recorded; loads that fill, fail or find nothing by the settings; the house
// interstitial closed by its control (a tap or a script) with game time held while it is up;
// the rewarded video paying after its length in real time, or not when skipped; the banner
// kept across scene changes; the settings record; the client that never fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/ads/AdSystem.h"
#include "runtime/ads/HouseAdNetwork.h"
#include "runtime/ads/NullAdNetwork.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"

namespace rf {
namespace {

// Tests the ad client by stepping a real engine frame by frame and checking what the ads announce,
// what the trace and log hold, and how the game clock behaves. All but the last two tests build an
// AdWorld, which installs input, UI and the house network and loads a scene before any ad is made.
// A test then creates an ad handle, subscribes a Heard to it if events matter, requests a load,
// runs enough frames for the answer, and shows the ad. Waiting is counted in frames of 1/60 s, so
// the frame counts depend on the delays in the settings.
constexpr const char* kSecretUnit = "house-unit-7781";
// The first test also searches the trace and log for these two strings, so they must stay
// distinctive enough not to turn up there by chance.
constexpr const char* kSecretKeyword = "kw-ragdolls";

// A load delay of 0.25 s is 15 frames, which is why waits of 16, 20 or 30 frames are enough for an
// answer. Fill and failure keep their defaults, and the tests that expect an ad to load rely on
// that.
HouseAdSettings Quick() {
  HouseAdSettings s;
  s.initDelay = 0;
  s.banner.loadDelay = s.interstitial.loadDelay = s.rewardedVideo.loadDelay = 0.25f;
  s.videoSeconds = 2;
  return s;
}

// The engine is the first member, so it exists before the constructor body installs systems into
// it. `ui` and `net` are plain pointers and must not be used once the world is gone. Ad handles
// declared after the world in a test are destroyed before it.
struct AdWorld {
  explicit AdWorld(HouseAdSettings settings = Quick()) : engine(Options()) {
    // Input is reached through a global accessor, so state left by an earlier world is cleared
    // first. The 1280x720 screen is what later position checks count on: centre (640, 360), bottom
    // edge at y = 720.
    Input().Reset();
    Input().SetScreenSize(1280, 720);
    InstallInput(engine, "");
    ui = engine.AddSystem(std::make_unique<UiSystem>());
    net = InstallAds(engine, std::move(settings));
    EXPECT_TRUE(engine.LoadSceneNow("First"));
    // Set before a test can make a request, so that every request in the world goes out under
    // these values.
    RequestConfiguration config;
    config.tagForChildDirectedTreatment = true;
    config.maxAdContentRating = "G";
    net->SetRequestConfiguration(config);
  }
  // Static, so it can run in the initialiser list before any member exists, and so the last test
  // can build an engine without ads. It runs once per world, so the two registration calls must
  // stand being repeated.
  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterUiTypes();
    RegisterAdTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_TEST_CONTENT;
    return o;
  }
  void Frames(int n) { engine.RunFrames(n, 1.0 / 60); }
  // A finger taps the centre of the named control, as a player would.
  void Tap(const char* control) {
    // Lays out first so that the rectangle is current even if the ad appeared since the last
    // frame.
    ui->Layout();
    auto rect = ui->FindControlRect(control);
    // A failed ASSERT returns from Tap only; the calling test carries on without the tap.
    ASSERT_TRUE(rect) << control;
    Input().Touch().FeedDown(3, rect->Center());
    // Press and release are fed on separate frames, so one tap costs two frames of the test's
    // timeline.
    Frames(1);
    Input().Touch().FeedUp(3, rect->Center());
    Frames(1);
  }
  AdRequest GameRequest() { return AdRequest::Builder().AddKeyword(kSecretKeyword).Build(); }

  Engine engine;
  UiSystem* ui = nullptr;
  HouseAdNetwork* net = nullptr;
};

// What an ad said, in order.
struct Heard {
  // `failures` gains one code for each "failed" in `events`. The handlers capture `this`, so a
  // Heard must stay alive and in place while its ad can still announce anything.
  std::vector<std::string> events;
  std::vector<AdErrorCode> failures;
  void Listen(InterstitialAd& ad) {
    ad.OnAdLoaded.Subscribe([this](const InterstitialAd&) { events.push_back("loaded"); });
    ad.OnAdFailedToLoad.Subscribe([this](const InterstitialAd&, const AdFailedToLoadArgs& a) {
      events.push_back("failed");
      failures.push_back(a.code);
    });
    ad.OnAdOpening.Subscribe([this](const InterstitialAd&) { events.push_back("opened"); });
    ad.OnAdClosed.Subscribe([this](const InterstitialAd&) { events.push_back("closed"); });
  }
  void Listen(RewardedVideoAd& ad) {
    ad.OnAdLoaded.Subscribe([this](const RewardedVideoAd&) { events.push_back("loaded"); });
    ad.OnAdFailedToLoad.Subscribe([this](const RewardedVideoAd&, const AdFailedToLoadArgs& a) {
      events.push_back("failed");
      failures.push_back(a.code);
    });
    ad.OnAdOpening.Subscribe([this](const RewardedVideoAd&) { events.push_back("opened"); });
    ad.OnAdStarted.Subscribe([this](const RewardedVideoAd&) { events.push_back("started"); });
    // The reward's type becomes part of the entry, so a reward of type "continue" is heard as
    // "rewarded continue".
    ad.OnAdRewarded.Subscribe([this](const RewardedVideoAd&, const Reward& r) {
      events.push_back("rewarded " + r.type);
    });
    ad.OnAdClosed.Subscribe([this](const RewardedVideoAd&) { events.push_back("closed"); });
  }
};

TEST(AdClient, EveryRequestIsTracedChildDirectedAndNothingIdentifyingIsRecorded) {
  // Both captures are declared outside the world's block, so whatever is traced or logged while
  // the engine shuts down is searched too.
  TraceCapture trace;
  LogCapture log;
  {
    AdWorld w;
    auto banner = w.net->CreateBanner(kSecretUnit, AdSize::Banner(), AdPosition::Bottom);
    auto inter = w.net->CreateInterstitial(kSecretUnit);
    banner->LoadAd(w.GameRequest());
    banner->Show();
    inter->LoadAd(w.GameRequest());
    // The rewarded video is one shared object of the network and takes its ad unit with each load,
    // not at creation.
    w.net->RewardedVideo().LoadAd(AdRequest::Builder().Build(), kSecretUnit);
    w.Frames(30);
    inter->Show();
    w.Frames(2);
    // Closes the interstitial first, so the video is not shown while another full-screen ad is up.
    w.net->CloseOpenAd();
    w.net->RewardedVideo().Show();
    // 200 frames are about 3.3 s, past the 2 s video, so the events of its end are also in the
    // trace that is searched.
    w.Frames(200);
    // Without this check the searches below would also pass if the keyword had been dropped before
    // reaching the network.
    EXPECT_EQ(w.net->LastRequest(HouseAdNetwork::Kind::Interstitial)->Keywords(),
              std::vector<std::string>{kSecretKeyword})
        << "the keywords reach the network";
  }
  const auto requests = trace.OfType("adRequest");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["kind"], "banner");
  EXPECT_EQ(requests[1]["kind"], "interstitial");
  EXPECT_EQ(requests[2]["kind"], "rewardedVideo");
  for (const auto& r : requests) {
    EXPECT_EQ(r["childDirected"], true);
    EXPECT_EQ(r["maxRating"], "G");
  }
  for (const auto& e : trace.Events()) {
    // The whole event is searched as text, so a leak in any field counts, not just in the fields
    // known today.
    EXPECT_EQ(e.dump().find(kSecretUnit), std::string::npos) << e.dump();
    EXPECT_EQ(e.dump().find(kSecretKeyword), std::string::npos) << e.dump();
  }
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find(kSecretUnit), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecretKeyword), std::string::npos) << line;
  }
}

TEST(AdClient, LoadsAnswerAfterTheirDelayAndFillOrFailBySettings) {
  struct Case {
    const char* name;
    float fill, failure;
    const char* unit;
    std::vector<std::string> heard;
    std::vector<AdErrorCode> codes;
  };
  // The network error case has both fill and failure at 1, which pins down that a failure wins
  // over a fill.
  const Case cases[] = {
      {"fills", 1, 0, kSecretUnit, {"loaded"}, {}},
      {"no fill", 0, 0, kSecretUnit, {"failed"}, {AdErrorCode::NoFill}},
      {"network error", 1, 1, kSecretUnit, {"failed"}, {AdErrorCode::NetworkError}},
      {"no ad unit", 1, 0, "", {"failed"}, {AdErrorCode::InvalidRequest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HouseAdSettings s = Quick();
    // In order: fill, failure, load delay. The 0.5 s delay falls between the two checks below: 29
    // frames are 0.483 s, 31 frames 0.517 s.
    s.interstitial = {c.fill, c.failure, 0.5f};
    AdWorld w(s);
    auto ad = w.net->CreateInterstitial(c.unit);
    Heard heard;
    heard.Listen(*ad);
    ad->LoadAd(w.GameRequest());
    w.Frames(29);  // 0.48 s
    EXPECT_TRUE(heard.events.empty()) << "still loading";
    EXPECT_FALSE(ad->IsLoaded());
    w.Frames(2);
    EXPECT_EQ(heard.events, c.heard);
    EXPECT_EQ(heard.failures, c.codes);
    EXPECT_EQ(ad->IsLoaded(), c.heard.front() == "loaded");
    ad->Show();
    // Showing uses up a loaded ad, so IsLoaded is already false here and the second operand
    // decides. In the failing cases both are false, so Show must have opened nothing.
    EXPECT_EQ(w.net->FullScreenOpen(), ad->IsLoaded() || c.heard.front() == "loaded");
  }
}

TEST(AdClient, PartialFillFollowsTheSeed) {
  // Runs 16 loads in a fresh world and returns one digit per load, 1 for filled. Each round waits
  // 16 frames (0.267 s), just past the 0.25 s delay, so the answer is in before it is read.
  auto outcomes = [](int seed) {
    HouseAdSettings s = Quick();
    s.seed = seed;
    s.interstitial.fill = 0.5f;
    AdWorld w(s);
    auto ad = w.net->CreateInterstitial(kSecretUnit);
    std::string out;
    for (int i = 0; i < 16; ++i) {
      ad->LoadAd(AdRequest::Builder().Build());
      w.Frames(16);
      out += ad->IsLoaded() ? '1' : '0';
    }
    return out;
  };
  const std::string a = outcomes(5);
  EXPECT_EQ(a, outcomes(5));
  // Equal strings prove little if every load ends alike, so both outcomes must occur. They depend
  // on seed 5, so a change in how random numbers are drawn may call for another seed.
  EXPECT_NE(a.find('1'), std::string::npos);
  EXPECT_NE(a.find('0'), std::string::npos);
}

TEST(AdClient, InterstitialCoversTheGameHoldsTimeAndClosesByItsControl) {
  AdWorld w;
  auto ad = w.net->CreateInterstitial(kSecretUnit);
  Heard heard;
  heard.Listen(*ad);
  ad->LoadAd(w.GameRequest());
  w.Frames(20);
  // A scale other than 1 shows that closing the ad restores the earlier value and does not just
  // reset it to 1.
  Time::SetTimeScale(0.85f);  // a hit's flinch is under way
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
  w.Frames(1);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "opened"}));
  EXPECT_TRUE(Time::Paused()) << "game time stands still under the ad";
  const double before = Time::TimeSinceStart();
  ASSERT_NE(Object::Find("House Interstitial"), nullptr);
  w.ui->Layout();
  EXPECT_TRUE(w.ui->IsOverControl({640, 360})) << "touches land on the ad, not the game";

  // Replacing the handle (a fresh ad loads at once) leaves the open ad on screen.
  ad = w.net->CreateInterstitial(kSecretUnit);
  w.Frames(30);
  EXPECT_TRUE(w.net->FullScreenOpen());
  // Compared exactly: 30 frames have run, and paused time must not have moved at all.
  EXPECT_EQ(Time::TimeSinceStart(), before);

  w.Tap("AdClose");
  EXPECT_FALSE(w.net->FullScreenOpen());
  // Heard was subscribed to the first handle only, so a "closed" here would mean the ad still
  // reaches a handle that has been destroyed.
  EXPECT_EQ(heard.events.back(), "opened") << "the replaced handle hears nothing more";
  EXPECT_FALSE(Time::Paused());
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.85f) << "game time goes on where it was";
  w.Frames(1);
  EXPECT_EQ(Object::Find("House Interstitial"), nullptr);
}

TEST(AdClient, AScriptClosesTheInterstitial) {
  AdWorld w;
  // The click at frame 40 lies between the two checks below, made after 30 and after 50 frames.
  InputScriptResult script = InputScript::Parse(R"({"entries": [
      {"frame": 40, "type": "click", "control": "AdClose"}]})", "close.json");
  ASSERT_TRUE(script) << script.error;
  Input().AttachScript(std::move(*script.script));
  auto ad = w.net->CreateInterstitial(kSecretUnit);
  Heard heard;
  heard.Listen(*ad);
  ad->LoadAd(w.GameRequest());
  w.Frames(20);
  ad->Show();
  w.Frames(10);
  EXPECT_TRUE(w.net->FullScreenOpen());
  w.Frames(20);
  EXPECT_FALSE(w.net->FullScreenOpen());
  // The handle is still held here, so "closed" is heard, unlike with the replaced handle in the
  // test above.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "opened", "closed"}));
}

TEST(AdClient, RewardedVideoPaysAfterItsLengthInRealTimeOrNotWhenSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "watched");
    AdWorld w;
    RewardedVideoAd& video = w.net->RewardedVideo();
    Heard heard;
    heard.Listen(video);
    video.LoadAd(AdRequest::Builder().Build(), kSecretUnit);
    w.Frames(20);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    w.Frames(1);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "opened", "started"}));
    EXPECT_TRUE(Time::Paused()) << "real time drives the video while game time stands";
    if (skip) {
      // 61 frames plus the two of the tap make about 1.05 s, well short of the 2 s that would earn
      // the reward.
      w.Frames(60);
      w.Tap("AdClose");
      EXPECT_EQ(heard.events.back(), "closed");
      EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "rewarded continue"), 0);
    } else {
      w.Frames(110);  // 1.85 s of the 2 s
      EXPECT_TRUE(w.net->FullScreenOpen());
      // Still just loaded, opened and started, so no reward has been paid early.
      EXPECT_EQ(heard.events.size(), 3u);
      // Brings the total to 121 frames, about 2.02 s, so the video ends by itself without a tap.
      // The reward must come before the close.
      w.Frames(10);
      EXPECT_FALSE(w.net->FullScreenOpen());
      EXPECT_EQ(heard.events,
                (std::vector<std::string>{"loaded", "opened", "started", "rewarded continue", "closed"}));
    }
    EXPECT_FALSE(Time::Paused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(video.IsLoaded()) << "a video is shown once";
  }
}

TEST(AdClient, BannerAppearsWhenLoadedAndAskedForAndOutlivesSceneChanges) {
  AdWorld w;
  // Started after the world is set up and before the banner exists, so the list checked at the end
  // holds this banner's events.
  TraceCapture trace;
  auto banner = w.net->CreateBanner(kSecretUnit, AdSize::Banner(), AdPosition::Bottom);
  banner->LoadAd(w.GameRequest());
  w.Frames(30);
  EXPECT_FALSE(w.net->BannerShowing()) << "loaded, but not asked for";
  banner->Show();
  EXPECT_TRUE(w.net->BannerShowing());
  w.ui->Layout();
  auto strip = w.ui->FindControlRect("Strip");
  ASSERT_TRUE(strip);
  EXPECT_NEAR(strip->Max().y, 720, 1e-3) << "on the bottom edge";
  EXPECT_NEAR(strip->Center().x, 640, 1e-3);
  // Checks the ratio, 6.4, and not the size, so the strip may be scaled to the screen.
  EXPECT_NEAR(strip->size.x / strip->size.y, 320.0 / 50.0, 1e-3) << "the standard banner's shape";

  ASSERT_TRUE(SceneManager::LoadScene("Second"));
  // LoadScene is a request, unlike the LoadSceneNow used in the set-up, so frames must run before
  // the new scene is checked.
  w.Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
  EXPECT_TRUE(w.net->BannerShowing());
  banner->Hide();
  EXPECT_FALSE(w.net->BannerShowing());
  banner.reset();
  w.Frames(1);
  EXPECT_EQ(Object::Find("House Banner"), nullptr) << "the banner goes with its handle";

  // Each happening is an "adEvent" of its kind.
  std::vector<std::string> happened;
  for (const auto& e : trace.OfType("adEvent")) {
    EXPECT_EQ(e["kind"], "banner");
    happened.push_back(e["what"]);
  }
  // The exact list also shows that the scene change did not announce the banner as shown again,
  // and that destroying the hidden banner added no event.
  EXPECT_EQ(happened, (std::vector<std::string>{"loaded", "shown", "hidden"}));
}

TEST(AdClient, InitialisationCompletesOnTheMainThreadAfterItsDelay) {
  HouseAdSettings s = Quick();
  s.initDelay = 0.5f;
  AdWorld w(s);
  bool ready = false;
  // The callback writes a local by reference without a lock, which is sound only because it runs
  // inside Frames on this thread. The 0.5 s delay lies between the checks at 20 frames (0.33 s)
  // and 32 frames (0.53 s).
  w.net->Initialize([&](const InitializationStatus& st) { ready = st.ready; });
  w.Frames(20);
  EXPECT_FALSE(ready);
  w.Frames(12);
  EXPECT_TRUE(ready);
}

TEST(AdClient, SettingsComeFromTheContentRecordOrDefaults) {
  AdWorld w;
  // Read directly from the content; the world itself runs on the settings from Quick().
  const HouseAdSettings s = HouseAdSettings::FromContent(w.engine.content());
  EXPECT_FLOAT_EQ(s.interstitial.fill, 0.5f);
  EXPECT_FLOAT_EQ(s.interstitial.failure, 0.25f);
  EXPECT_FLOAT_EQ(s.interstitial.loadDelay, 2);
  EXPECT_FLOAT_EQ(s.banner.fill, 1) << "unlisted fields keep their defaults";
  EXPECT_FLOAT_EQ(s.videoSeconds, 3);
  EXPECT_EQ(s.bannerText, "TRY THE SHOP");

  // Rooted at a subfolder, so the settings record read above is not found from here.
  Content bare(RAGFIGHT_TEST_CONTENT "/scenes", {});
  LogCapture log;
  EXPECT_FLOAT_EQ(HouseAdSettings::FromContent(bare).videoSeconds, HouseAdSettings{}.videoSeconds);
  EXPECT_TRUE(log.Lines().empty()) << "no settings record is a plain setup, not a fault";
}

TEST(AdClient, ABadSettingsRecordIsLoggedAndTheDefaultsServe) {
  // Each record fails at a different limit: 1e400 is too large for a double and stops the parser,
  // 3000000000 exceeds the largest 32-bit int, 2147483647, and 1e39 fits a double but not a float,
  // whose limit is about 3.4e38.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"record": "HouseAdSettings", "videoSeconds": 1e400})", "number overflow parsing '1e400'"},
      {R"({"record": "HouseAdSettings", "seed": 3000000000})", "at /seed: expected an integer from"},
      {R"({"record": "HouseAdSettings", "banner": {"fill": 1e39}})", "at /banner/fill: expected a number within"},
  };
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("ragfight_ads_" + std::to_string(::getpid()));
  for (const auto& [record, expected] : cases) {
    SCOPED_TRACE(record);
    std::filesystem::create_directories(root / "ads");
    // The temporary stream closes at the end of this statement, so the record is fully written
    // before it is read. Opening it also empties the file of the case before.
    std::ofstream(root / "ads/settings.json") << record;
    Content content(root.string(), {});
    LogCapture log;
    const HouseAdSettings s = HouseAdSettings::FromContent(content);
    // The seed and video length are checked in every case, so a fault in one field must not leave
    // a half-read record in use.
    EXPECT_EQ(s.seed, HouseAdSettings{}.seed);
    EXPECT_FLOAT_EQ(s.videoSeconds, HouseAdSettings{}.videoSeconds);
    EXPECT_TRUE(log.Contains(std::string("Content error in ads/settings.json")));
    EXPECT_TRUE(log.Contains(expected)) << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
  std::filesystem::remove_all(root);
}

TEST(AdClient, WithoutAnAdSystemTheClientNeverFills) {
  TraceCapture trace;
  // Uses the same options and type registration as AdWorld but never calls InstallAds, so
  // Current() has to fall back to the null client.
  EngineOptions o = AdWorld::Options();
  Engine engine(o);
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  AdNetwork& net = AdNetwork::Current();
  EXPECT_NE(dynamic_cast<NullAdNetwork*>(&net), nullptr);
  auto ad = net.CreateInterstitial(kSecretUnit);
  ad->LoadAd(AdRequest::Builder().Build());
  // Two seconds, eight times the load delay the other tests use, so a late answer would show.
  engine.RunFrames(120, 1.0 / 60);
  EXPECT_FALSE(ad->IsLoaded());
  // Show on an ad that never loaded must be harmless, and it must not count as another request in
  // the check below.
  ad->Show();
  EXPECT_EQ(trace.OfType("adRequest").size(), 1u) << "requests are still traced";
}

}  // namespace
}  // namespace rf
