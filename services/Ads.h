#pragma once
// The game's single point of contact with the ad network. Started once at launch in the
// start-up scene (with child-safe settings), it keeps one bottom banner and one preloaded
// interstitial, shows interstitials at a paced rate that survives restarts, and offers and
// shows a rewarded video that grants one continue per run. It survives every scene change.
//
// The network's notifications only set flags here; the main thread acts on them in OnFrame.
#include <memory>
#include <string>

#include "runtime/ads/AdNetwork.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Ads : public Component {
  RF_COMPONENT(Ads)
 public:
  std::string adUnitBanner;  // ad unit of the banner
  std::string adUnitInter;   // ad unit of the interstitial
  std::string adUnitReward;  // ad unit of the rewarded video
  // The service all scenes reach; set on its first frame, cleared when it is destroyed.
  inline static Ads* _instance = nullptr;
  // True once an Ads object has been kept across scene changes.
  inline static bool created = false;
  bool useRewardAds = false; // whether rewarded videos are offered at all
  bool interFailed = false;  // the last interstitial load failed
  bool rewardFailed = false; // the last rewarded-video load failed
  int adsDelay = 3;          // at most one interstitial per this many requests

  // The operation a watched video calls in the scene (the match manager's continue), and the
  // one a closed or failed video falls through to (the end-of-run screen).
  static constexpr const char* kRewardGranted = "ContinueGame";
  static constexpr const char* kRewardDeclined = "RestartGame";

  static void Describe(TypeBuilder<Ads>& t);

  // Shows the bottom banner (it appears once loaded).
  void ShowBanner();
  // Hides the banner.
  void HideBanner();
  // A paced interstitial: shown on every `adsDelay`-th request if one is loaded.
  void ShowInter();
  // True when a rewarded video can be offered; retries a failed load first.
  bool CheckRewardReady();
  // Plays the rewarded video. Once it ends the scene hears the outcome: kRewardGranted when it
  // was watched through, kRewardDeclined when it was closed early or could not be played.
  void ShowReward();
  // Creates and loads a fresh interstitial.
  void RequestInter();

  // Notification handlers (they only note what happened).
  void HandleInterFailed(const InterstitialAd& sender, const AdFailedToLoadArgs& args);
  void HandleRewardBasedVideoFailedToLoad(const RewardedVideoAd& sender, const AdFailedToLoadArgs& e);
  void HandleRewardBasedVideoRewarded(const RewardedVideoAd& sender, const Reward& e);
  void HandleRewardBasedVideoClosed(const RewardedVideoAd& sender);

  // Keeps the first service across scene changes.
  void OnCreate() override;
  // Starts the network and loads "Menu".
  void OnStart() override;
  // Acts on the notifications noted since the last frame.
  void OnFrame() override;
  void OnDestroy() override;

  // The network this service talks to (set on its first frame).
  AdNetwork* Network() const { return network_; }

 private:
  // Creates and loads the bottom banner.
  void RequestBanner();
  void RequestRewardBasedVideo();
  void LoadLevel();
  // Calls the first active component in the active scene that has this operation.
  static bool TellScene(const char* operation);

  std::unique_ptr<InterstitialAd> interstitial;  // replaced after every showing
  std::unique_ptr<BannerView> bannerView;        // the one banner
  RewardedVideoAd* rewardBasedVideo = nullptr;   // the network's rewarded-video service
  AdNetwork* network_ = nullptr;
  bool kept_ = false;        // this is the object kept across scene changes
  int videoSubscriptions_[3] = {0, 0, 0};
  // What the video's notifications said, for the main thread to act on.
  bool rewardPlaying_ = false;  // a video was asked for and its outcome is still to come
  bool rewardEarned_ = false;
  bool rewardClosed_ = false;
};

}  // namespace rf
