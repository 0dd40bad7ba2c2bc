#pragma once
// The ad network client as the game sees it: one network with a request configuration and an
// initialisation, banners and interstitials created per ad unit, and one rewarded-video
// service. Every load goes out under the configuration, and the trace records each one as
// "adRequest" with its kind and the child-safety settings (never an ad unit or a keyword).
//
// Notifications are raised on the main thread at the ad service's point of the frame.
#include <functional>
#include <memory>
#include <string>

#include "runtime/ads/AdTypes.h"

namespace rf {

// A strip of ad anchored to an edge of the screen.
class BannerView {
 public:
  virtual ~BannerView() = default;
  // Loads an ad into the banner; it appears once loaded if Show() was asked for.
  void LoadAd(const AdRequest& request);
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // True while an ad is loaded and the banner is not hidden.
  virtual bool IsShowing() const = 0;

  AdEvent<const BannerView&> OnAdLoaded;
  AdEvent<const BannerView&, const AdFailedToLoadArgs&> OnAdFailedToLoad;

 protected:
  explicit BannerView(std::shared_ptr<const RequestConfiguration> config) : config_(std::move(config)) {}
  virtual void Load(const AdRequest& request) = 0;

 private:
  std::shared_ptr<const RequestConfiguration> config_;
};

// A full-screen ad, loaded ahead and shown once.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  void LoadAd(const AdRequest& request);
  // True when an ad has loaded and has not been shown yet.
  virtual bool IsLoaded() const = 0;
  // Opens the loaded ad; does nothing when none is loaded.
  virtual void Show() = 0;

  AdEvent<const InterstitialAd&> OnAdLoaded;
  AdEvent<const InterstitialAd&, const AdFailedToLoadArgs&> OnAdFailedToLoad;
  AdEvent<const InterstitialAd&> OnAdOpening;
  AdEvent<const InterstitialAd&> OnAdClosed;

 protected:
  explicit InterstitialAd(std::shared_ptr<const RequestConfiguration> config) : config_(std::move(config)) {}
  virtual void Load(const AdRequest& request) = 0;

 private:
  std::shared_ptr<const RequestConfiguration> config_;
};

// The network's one rewarded-video service: a video that pays a reward when watched through.
class RewardedVideoAd {
 public:
  virtual ~RewardedVideoAd() = default;
  // Loads a video for an ad unit.
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  // True when a video has loaded and has not been shown yet.
  virtual bool IsLoaded() const = 0;
  // Plays the loaded video; does nothing when none is loaded.
  virtual void Show() = 0;

  AdEvent<const RewardedVideoAd&> OnAdLoaded;
  AdEvent<const RewardedVideoAd&, const AdFailedToLoadArgs&> OnAdFailedToLoad;
  AdEvent<const RewardedVideoAd&> OnAdOpening;
  AdEvent<const RewardedVideoAd&> OnAdStarted;
  // Raised once the video has played to its end, before OnAdClosed.
  AdEvent<const RewardedVideoAd&, const Reward&> OnAdRewarded;
  AdEvent<const RewardedVideoAd&> OnAdClosed;

 protected:
  explicit RewardedVideoAd(std::shared_ptr<const RequestConfiguration> config) : config_(std::move(config)) {}
  virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;

 private:
  std::shared_ptr<const RequestConfiguration> config_;
};

class AdNetwork {
 public:
  AdNetwork();
  virtual ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // The settings every later request goes out under.
  void SetRequestConfiguration(const RequestConfiguration& configuration);
  const RequestConfiguration& GetRequestConfiguration() const { return *config_; }

  // Starts the client; the callback runs (on the main thread) once it is ready.
  virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
  // A banner for an ad unit, of a size, anchored at an edge. The caller owns it.
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  // An interstitial for an ad unit. The caller owns it.
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  // The one rewarded-video service; it lives as long as the network.
  virtual RewardedVideoAd& RewardedVideo() = 0;
  // Advances the client by real seconds: answers loads, plays videos, raises notifications.
  virtual void Update(float realSeconds) { (void)realSeconds; }

  // The client of the running engine's ad system, or, with none, a client that never fills.
  static AdNetwork& Current();

 protected:
  // Shared with the ads it creates, so their requests see the configuration of the moment.
  std::shared_ptr<RequestConfiguration> config_;
};

}  // namespace rf
