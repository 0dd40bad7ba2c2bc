/*
 * Supplies ad objects whose methods do nothing and which always report that they are neither
 * loaded nor showing, so callers can use them without checking for a missing client. The video is
 * one shared object, while each banner or interstitial request returns a new one.
 */
#include "runtime/ads/NullAdNetwork.h"

namespace rf {

namespace {

class NullBanner : public BannerView {
 public:
  explicit NullBanner(std::shared_ptr<const RequestConfiguration> c) : BannerView(std::move(c)) {}
  void Show() override {}
  void Hide() override {}
  bool IsShowing() const override { return false; }

 protected:
  void Load(const AdRequest&) override {}
};

class NullInterstitial : public InterstitialAd {
 public:
  explicit NullInterstitial(std::shared_ptr<const RequestConfiguration> c) : InterstitialAd(std::move(c)) {}
  bool IsLoaded() const override { return false; }
  void Show() override {}

 protected:
  void Load(const AdRequest&) override {}
};

class NullVideo : public RewardedVideoAd {
 public:
  explicit NullVideo(std::shared_ptr<const RequestConfiguration> c) : RewardedVideoAd(std::move(c)) {}
  bool IsLoaded() const override { return false; }
  void Show() override {}

 protected:
  void Load(const AdRequest&, const std::string&) override {}
};

}  // namespace

// The base class is constructed first, so config_ can already be handed to the video here.
NullAdNetwork::NullAdNetwork() : video_(std::make_unique<NullVideo>(config_)) {}

NullAdNetwork::~NullAdNetwork() = default;

// The callback runs inside this call, not in a later update as with HouseAdNetwork, so whatever it
// uses must be ready beforehand.
void NullAdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  // Nothing to wait for: the client is "ready" and simply never has an ad.
  if (onComplete) onComplete(InitializationStatus{true});
}

std::unique_ptr<BannerView> NullAdNetwork::CreateBanner(const std::string&, AdSize, AdPosition) {
  return std::make_unique<NullBanner>(config_);
}

std::unique_ptr<InterstitialAd> NullAdNetwork::CreateInterstitial(const std::string&) {
  return std::make_unique<NullInterstitial>(config_);
}

}  // namespace rf
