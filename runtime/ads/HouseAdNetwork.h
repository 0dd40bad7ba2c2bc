#pragma once
// The ad client shipped with the game. It is offline and serves the game's own house ads: a
// strip at the bottom of the screen, a full-screen interstitial with a close control, and a
// rewarded video of a few seconds with a skip control. Loads answer after a delay and fill or
// fail by its settings. The ads are widgets on top of every screen (canvases kept across
// scene changes), so they draw with the game and can be clicked by a finger or an input
// script (the close and skip controls are named "AdClose"); headless they work the same.
//
// While a full-screen ad is open, game time stands still (unless the settings say otherwise)
// and touches do not reach the game below it.
#include <memory>
#include <optional>

#include "runtime/ads/AdNetwork.h"
#include "runtime/ads/HouseAdSettings.h"

namespace rf {

class HouseAdNetwork : public AdNetwork {
 public:
  enum class Kind { Banner, Interstitial, RewardedVideo };

  explicit HouseAdNetwork(HouseAdSettings settings = {});
  ~HouseAdNetwork() override;

  // The behaviour of the loads that start from now on (tests change fill and failure).
  HouseAdSettings& Settings();

  void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  RewardedVideoAd& RewardedVideo() override;
  void Update(float realSeconds) override;

  // True while an interstitial or a video covers the screen.
  bool FullScreenOpen() const;
  // Which full-screen ad is open, if any.
  std::optional<Kind> OpenKind() const;
  // True while a banner is on screen.
  bool BannerShowing() const;
  // Closes the open full-screen ad as its close control would; false when none is open.
  bool CloseOpenAd();
  // The keywords of the last request of a kind, for checks; they are never logged.
  std::optional<AdRequest> LastRequest(Kind kind) const;
  // Loads still waiting for their answer.
  int PendingLoads() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rf
