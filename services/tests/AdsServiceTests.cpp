// The ad service headless over the house client: its start (child-safe requests, the first
// video, then "Menu"), interstitial pacing carried across a restart of the game, the
// rewarded-video offer, and what a watched, skipped or missing video leads to.
#include "runtime/core/Trace.h"
#include "services/Ads.h"
#include "services/tests/FrontEndWorld.h"

namespace rf::test {
namespace {

struct AdsWorld : FrontEndWorld {
  using FrontEndWorld::FrontEndWorld;
  // Launches the game: the start-up scene, whose service loads "Menu" on its first frame.
  Ads& Launch() {
    Load("Start");
    Frames(1);
    EXPECT_NE(Ads::_instance, nullptr);
    return *Ads::_instance;
  }
};

TEST(AdService, StartsTheNetworkChildSafeThenLoadsTheMenu) {
  TraceCapture trace;
  AdsWorld w;
  Ads& ads = w.Launch();
  EXPECT_EQ(w.Network().GetRequestConfiguration().tagForChildDirectedTreatment, true);
  EXPECT_EQ(w.Network().GetRequestConfiguration().maxAdContentRating, "G");
  const auto requests = trace.OfType("adRequest");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["kind"], "banner");
  EXPECT_EQ(requests[1]["kind"], "interstitial");
  EXPECT_EQ(requests[2]["kind"], "rewardedVideo") << "the first video loads at start";
  for (const auto& r : requests) {
    EXPECT_EQ(r["childDirected"], true);
    EXPECT_EQ(r["maxRating"], "G");
  }
  using Kind = HouseAdNetwork::Kind;
  const std::vector<std::string> game{"game"};
  EXPECT_EQ(w.Network().LastRequest(Kind::Banner)->Keywords(), game);
  EXPECT_EQ(w.Network().LastRequest(Kind::Interstitial)->Keywords(), game);
  EXPECT_TRUE(w.Network().LastRequest(Kind::RewardedVideo)->Keywords().empty());

  w.Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  EXPECT_EQ(Ads::_instance, &ads) << "the service outlives the start-up scene";
  EXPECT_FALSE(w.Network().BannerShowing()) << "the banner waits for the screens to ask";
  w.Frames(10);
  ads.ShowBanner();
  EXPECT_TRUE(w.Network().BannerShowing());
}

// With adsDelay 3 the counter passes two requests over and shows on the third, waits at its
// threshold while no interstitial is loaded (the failed load is retried), and carries over a
// restart of the game.
TEST(AdService, InterstitialPacingCarriesAcrossARestart) {
  struct Step {
    const char* what;
    bool restartBefore;  // the game ends and starts again first, its loads finding no ad
    bool shown;
    int counterAfter;
  };
  const Step steps[] = {
      {"1st request of a fresh install", false, false, 1},
      {"2nd", false, false, 2},
      {"3rd, after a restart, nothing loaded", true, false, 2},
      {"4th, the retried load filled", false, true, 0},
      {"5th", false, false, 1},
      {"6th", false, false, 2},
      {"7th", false, true, 0},
  };
  AdsWorld w;
  w.Launch();
  w.Frames(20);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.restartBefore) {
      w.Restart();
      w.Network().Settings().interstitial.fill = 0;
      w.Launch();
      w.Frames(20);
      EXPECT_TRUE(Ads::_instance->interFailed);
      w.Network().Settings().interstitial.fill = 1;
    }
    Ads::_instance->ShowInter();
    w.Frames(1);
    EXPECT_EQ(w.Network().FullScreenOpen(), s.shown);
    EXPECT_EQ(Prefs().GetInt("adsCounter", -1), s.counterAfter);
    EXPECT_EQ(w.OnDisk().GetInt("adsCounter", -1), s.counterAfter) << "every change is saved";
    EXPECT_FALSE(Ads::_instance->interFailed) << "a failed load is retried";
    w.Network().CloseOpenAd();
    w.Frames(20);  // the fresh interstitial loads
  }
}

TEST(AdService, WithAdsDelayOneEveryRequestShowsALoadedInterstitial) {
  AdsWorld w;
  Ads& ads = w.Launch();
  ads.adsDelay = 1;
  for (int i = 0; i < 3; ++i) {
    w.Frames(20);
    ads.ShowInter();
    EXPECT_TRUE(w.Network().FullScreenOpen()) << i;
    EXPECT_EQ(Prefs().GetInt("adsCounter", -1), 0);
    w.Network().CloseOpenAd();
  }
  ads.ShowInter();  // the fresh one has not loaded yet: nothing to show, nothing counted
  EXPECT_FALSE(w.Network().FullScreenOpen());
  EXPECT_EQ(Prefs().GetInt("adsCounter", -1), 0);
}

TEST(AdService, ARewardIsOfferedOnlyWhenEnabledAndLoaded) {
  struct Case {
    const char* what;
    bool useRewardAds;
    float fill;
    bool ready;
  };
  const Case cases[] = {
      {"enabled, loaded", true, 1, true},
      {"disabled, though a video is loaded", false, 1, false},
      {"enabled, no video", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsWorld w;
    w.Network().Settings().rewardedVideo.fill = c.fill;
    w.Load("Start");
    Object::Find("Ads")->GetComponent<Ads>()->useRewardAds = c.useRewardAds;
    w.Frames(1);
    Ads& ads = *Ads::_instance;
    // Whatever the service asked for, a video is loaded (or refused) by the network now.
    w.Network().RewardedVideo().LoadAd(AdRequest::Builder().Build(), "house-video");
    w.Frames(20);
    EXPECT_EQ(ads.CheckRewardReady(), c.ready);
  }
}

TEST(AdService, AFailedVideoLoadIsRetriedByTheNextOffer) {
  AdsWorld w;
  w.Network().Settings().rewardedVideo.failure = 1;
  Ads& ads = w.Launch();
  w.Frames(20);
  EXPECT_TRUE(ads.rewardFailed);
  w.Network().Settings().rewardedVideo.failure = 0;
  EXPECT_FALSE(ads.CheckRewardReady()) << "the retry has only just gone out";
  EXPECT_FALSE(ads.rewardFailed);
  w.Frames(20);
  EXPECT_TRUE(ads.CheckRewardReady());
}

TEST(AdService, AWatchedVideoContinuesAndAnythingElseEndsTheRun) {
  struct Case {
    const char* what;
    float fill;           // 0: no video by the time the player taps
    bool skip;            // the player closes the video early
    const char* outcome;  // the scene operation called
  };
  const Case cases[] = {
      {"watched to the end", 1, false, "ContinueGame"},
      {"closed early", 1, true, "RestartGame"},
      {"no video to play", 0, false, "RestartGame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsWorld w;
    w.Network().Settings().rewardedVideo.fill = c.fill;
    Ads& ads = w.Launch();
    w.Frames(20);
    w.Load("Arena");
    ads.ShowReward();
    w.Frames(30);  // half the video
    if (c.skip) w.Network().CloseOpenAd();
    w.Frames(40);
    EXPECT_FALSE(w.Network().FullScreenOpen());
    EXPECT_EQ(RewardProbe::Calls(), std::vector<std::string>{c.outcome});
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    if (c.fill > 0) {
      w.Frames(20);
      EXPECT_TRUE(ads.CheckRewardReady()) << "a fresh video loads for the next defeat";
    }
  }
}

TEST(AdService, TheSlotEmptiesWithTheEngineAndALaterEngineKeepsItsOwn) {
  {
    AdsWorld w;
    w.Launch();
    EXPECT_TRUE(Ads::created);
  }
  EXPECT_EQ(Ads::_instance, nullptr);
  EXPECT_FALSE(Ads::created);
  AdsWorld again;
  again.Launch();
  again.Frames(2);
  EXPECT_NE(Object::Find("Ads"), nullptr) << "kept again by the new engine";
}

}  // namespace
}  // namespace rf::test
