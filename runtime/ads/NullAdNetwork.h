#pragma once
// A client that never has an ad: loads go out (and are traced) but never answer, so nothing
// is ever shown. The game runs as it would offline without house ads.
#include "runtime/ads/AdNetwork.h"

namespace rf {

class NullAdNetwork : public AdNetwork {
 public:
  NullAdNetwork();
  ~NullAdNetwork() override;

  void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  RewardedVideoAd& RewardedVideo() override { return *video_; }

 private:
  std::unique_ptr<RewardedVideoAd> video_;
};

}  // namespace rf
