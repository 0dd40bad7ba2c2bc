/*
 * Runs banner, interstitial and rewarded-video ads from one component. OnStart has to come first,
 * as it sets the network pointer the requests test and starts the first loads. ShowInter counts
 * requests in the preference store and loads a replacement after each showing. ShowReward opens a
 * round, the network's callbacks note its outcome in flags, and OnFrame ends the round by calling
 * a named operation in the active scene through TellScene.
 */
#include "services/Ads.h"

#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {

namespace {

// The count is stored under this name, so changing it restarts the pacing from 0.
constexpr const char* kCounterKey = "adsCounter";

AdRequest GameRequest() { return AdRequest::Builder().AddKeyword("game").Build(); }

}  // namespace

void Ads::Describe(TypeBuilder<Ads>& t) {
  t.Field("adUnitBanner", &Ads::adUnitBanner)
      .Field("adUnitInter", &Ads::adUnitInter)
      .Field("adUnitReward", &Ads::adUnitReward)
      .Field("useRewardAds", &Ads::useRewardAds)
      .Field("adsDelay", &Ads::adsDelay, Range{.min = 0});
  t.Method("ShowBanner", &Ads::ShowBanner)
      .Method("HideBanner", &Ads::HideBanner)
      .Method("ShowInter", &Ads::ShowInter)
      .Method("ShowReward", &Ads::ShowReward)
      .Method("RequestInter", &Ads::RequestInter);
}

// ---- moments --------------------------------------------------------------------------------
void Ads::OnCreate() {
  // `created` is static, so a second Ads object stops here with `kept_` false, and its OnDestroy
  // then leaves `created` set for the first one.
  if (created) return;
  Object::DontDestroyOnLoad(object().Root());
  created = true;
  kept_ = true;
}

void Ads::OnStart() {
  _instance = this;
  network_ = &AdNetwork::Current();

  // Applied before Initialize and the first requests, so the child-directed and rating limits
  // already hold when ads are asked for.
  RequestConfiguration config;
  config.tagForChildDirectedTreatment = true;
  config.maxAdContentRating = "G";
  network_->SetRequestConfiguration(config);
  // Nothing waits for the client to be ready: requests made before it is are served after.
  network_->Initialize([](const InitializationStatus&) {});

  RequestBanner();
  RequestInter();

  // The rewarded-video service is the network's one; the first video loads now, so a continue
  // can be offered at the first defeat.
  rewardBasedVideo = &network_->RewardedVideo();
  // The callbacks hold a Ref and test it, so a notification that arrives after this component is
  // gone does nothing.
  Ref<Ads> self(this);
  videoSubscriptions_[0] = rewardBasedVideo->OnAdFailedToLoad.Subscribe(
      [self](const RewardedVideoAd& s, const AdFailedToLoadArgs& e) {
        if (self) self->HandleRewardBasedVideoFailedToLoad(s, e);
      });
  videoSubscriptions_[1] = rewardBasedVideo->OnAdRewarded.Subscribe([self](const RewardedVideoAd& s, const Reward& e) {
    if (self) self->HandleRewardBasedVideoRewarded(s, e);
  });
  videoSubscriptions_[2] = rewardBasedVideo->OnAdClosed.Subscribe([self](const RewardedVideoAd& s) {
    if (self) self->HandleRewardBasedVideoClosed(s);
  });
  if (useRewardAds) RequestRewardBasedVideo();

  LoadLevel();
}

void Ads::OnFrame() {
  // A reward alone does not end the round; the scene is told only after the video has closed.
  if (!rewardPlaying_ || !rewardClosed_) return;
  const bool earned = rewardEarned_;
  // Cleared before the scene is told, because the operation called there may start another
  // ShowReward, whose flags a later reset would wipe. `earned` keeps the outcome.
  rewardPlaying_ = rewardEarned_ = rewardClosed_ = false;
  // The next defeat (of a later run) may offer a continue again.
  if (useRewardAds) RequestRewardBasedVideo();
  if (!TellScene(earned ? kRewardGranted : kRewardDeclined))
    Log(std::string("Ads: nothing in the scene takes ") + (earned ? kRewardGranted : kRewardDeclined));
}

void Ads::OnDestroy() {
  // The stored tokens belong to the network found in OnStart. If another one is current by now,
  // the old service's pointer is not touched.
  if (rewardBasedVideo && network_ == &AdNetwork::Current()) {
    rewardBasedVideo->OnAdFailedToLoad.Unsubscribe(videoSubscriptions_[0]);
    rewardBasedVideo->OnAdRewarded.Unsubscribe(videoSubscriptions_[1]);
    rewardBasedVideo->OnAdClosed.Unsubscribe(videoSubscriptions_[2]);
  }
  rewardBasedVideo = nullptr;
  interstitial.reset();
  bannerView.reset();
  if (_instance == this) _instance = nullptr;
  // Only the end of the engine ends the kept service; a later engine may keep its own.
  if (kept_) created = false;
}

// ---- banner ---------------------------------------------------------------------------------
void Ads::RequestBanner() {
  if (!network_) return;
  bannerView = network_->CreateBanner(adUnitBanner, AdSize::Banner(), AdPosition::Bottom);
  bannerView->LoadAd(GameRequest());
}

void Ads::ShowBanner() {
  if (bannerView) bannerView->Show();
}

void Ads::HideBanner() {
  if (bannerView) bannerView->Hide();
}

// ---- interstitial ---------------------------------------------------------------------------
void Ads::RequestInter() {
  if (!network_) return;
  // Reset before LoadAd, so a failure reported during that call is not overwritten.
  interFailed = false;
  interstitial = network_->CreateInterstitial(adUnitInter);
  Ref<Ads> self(this);
  interstitial->OnAdFailedToLoad.Subscribe([self](const InterstitialAd& s, const AdFailedToLoadArgs& a) {
    if (self) self->HandleInterFailed(s, a);
  });
  interstitial->LoadAd(GameRequest());
}

void Ads::ShowInter() {
  PreferenceStore& prefs = Prefs();
  const int c = prefs.GetInt(kCounterKey, 0);
  // With adsDelay 3 the limit is 1: stored counts 0 and 1 become 1 and 2 without an ad, and the
  // third request, finding 2, goes on to show one. With 0 or 1 the limit is negative, so no
  // request is held back. If nothing is loaded the count stays at 2, and the next request tries
  // again.
  if (c <= adsDelay - 2) {
    prefs.SetInt(kCounterKey, c + 1);
    prefs.Save();
    return;
  }
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    prefs.SetInt(kCounterKey, 0);
    prefs.Save();
    RequestInter();
  }
  // Only a failed load is repeated here; one still under way leaves the flag false and is left to
  // finish.
  if (interFailed) RequestInter();
}

void Ads::HandleInterFailed(const InterstitialAd&, const AdFailedToLoadArgs&) { interFailed = true; }

// ---- rewarded video -------------------------------------------------------------------------
bool Ads::CheckRewardReady() {
  if (rewardFailed) RequestRewardBasedVideo();
  return useRewardAds && rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void Ads::RequestRewardBasedVideo() {
  if (!rewardBasedVideo) return;
  rewardBasedVideo->LoadAd(AdRequest::Builder().Build(), adUnitReward);
  rewardFailed = false;
}

void Ads::ShowReward() {
  if (rewardPlaying_) return;  // one video at a time
  rewardPlaying_ = true;
  rewardEarned_ = false;
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
    // Cleared before Show, so a leftover close from earlier cannot end this round and one noted
    // during Show is kept.
    rewardClosed_ = false;
    rewardBasedVideo->Show();
  } else {
    // The offer was made but there is no video after all: the player must not be left
    // without a screen, so this ends as a closed video would.
    rewardClosed_ = true;
  }
}

void Ads::HandleRewardBasedVideoFailedToLoad(const RewardedVideoAd&, const AdFailedToLoadArgs&) { rewardFailed = true; }

void Ads::HandleRewardBasedVideoRewarded(const RewardedVideoAd&, const Reward&) { rewardEarned_ = true; }

void Ads::HandleRewardBasedVideoClosed(const RewardedVideoAd&) { rewardClosed_ = true; }

// ---- scenes ---------------------------------------------------------------------------------
void Ads::LoadLevel() { SceneManager::LoadScene("Menu"); }

bool Ads::TellScene(const char* operation) {
  Scene& scene = Engine::Current().ActiveScene();
  Component* receiver = nullptr;
  for (size_t i = 0; i < scene.RootCount() && !receiver; ++i)
    scene.GetRoot(i)->Walk([&](Object& o) {
      // Returning from the callback does not end the walk, so the `receiver` test is what keeps
      // the first match from being replaced by a later one.
      if (receiver || !o.ActiveInHierarchy()) return;
      for (const auto& c : o.Components())
        if (const MethodInfo* m = c->Type().FindMethod(operation); m && !m->takesInt && c->enabled()) {
          receiver = c.get();
          return;
        }
    });
  if (!receiver) return false;
  // Called after the walk, so an operation that changes the scene does not disturb the traversal.
  // The 0 fills the integer argument, which the matched method does not take.
  receiver->Type().FindMethod(operation)->call(*receiver, 0);
  return true;
}

}  // namespace rf
