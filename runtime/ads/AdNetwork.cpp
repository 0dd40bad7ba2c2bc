#include "runtime/ads/AdNetwork.h"

#include "runtime/ads/AdSystem.h"
#include "runtime/ads/NullAdNetwork.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Trace.h"

namespace rf {

namespace {

// Only the kind and the child-safety settings: ad units and keywords stay out of every record.
void TraceRequest(const char* kind, const RequestConfiguration* config) {
  if (!Trace::Enabled()) return;
  const bool childDirected = config && config->tagForChildDirectedTreatment;
  const std::string rating = config ? config->maxAdContentRating : std::string();
  if (Trace::Enabled())
    Trace::Emit("adRequest", {{"kind", kind}, {"childDirected", childDirected}, {"maxRating", rating}});
}

}  // namespace

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
  // Dropping empty keywords here means Build can copy the list as it is.
  if (!keyword.empty()) keywords_.push_back(std::move(keyword));
  return *this;
}

AdRequest AdRequest::Builder::Build() const {
  AdRequest r;
  r.keywords_ = keywords_;
  return r;
}

void BannerView::LoadAd(const AdRequest& request) {
  TraceRequest("banner", config_.get());
  Load(request);
}

void InterstitialAd::LoadAd(const AdRequest& request) {
  TraceRequest("interstitial", config_.get());
  Load(request);
}

void RewardedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  TraceRequest("rewardedVideo", config_.get());
  Load(request, adUnitId);
}

AdNetwork::AdNetwork() : config_(std::make_shared<RequestConfiguration>()) {}

AdNetwork::~AdNetwork() = default;

// Assigns into the shared object; swapping the pointer would leave ads already created on the old
// settings.
void AdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) { *config_ = configuration; }

AdNetwork& AdNetwork::Current() {
  if (Engine::Exists())
    if (AdSystem* system = AdSystem::Find()) return system->Network();
  static NullAdNetwork none;
  return none;
}

}  // namespace rf
