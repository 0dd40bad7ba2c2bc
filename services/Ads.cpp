#include "services/Ads.h"

#include "runtime/core/Trace.h"

namespace rf {

void Ads::Describe(TypeBuilder<Ads>& t) {
  t.Field("adUnitBanner", &Ads::adUnitBanner)
      .Field("adUnitInter", &Ads::adUnitInter)
      .Field("adUnitReward", &Ads::adUnitReward)
      .Field("useRewardAds", &Ads::useRewardAds)
      .Field("adsDelay", &Ads::adsDelay);
  t.Method("ShowBanner", &Ads::ShowBanner)
      .Method("HideBanner", &Ads::HideBanner)
      .Method("ShowInter", &Ads::ShowInter)
      .Method("ShowReward", &Ads::ShowReward)
      .Method("RequestInter", &Ads::RequestInter);
}

void Ads::OnCreate() {
  if (created) return;
  Object::DontDestroyOnLoad(object().Root());
  created = true;
  kept_ = true;
}

void Ads::OnStart() { _instance = this; }

void Ads::OnDestroy() {
  if (_instance == this) _instance = nullptr;
  // Only the end of the engine ends the kept service; a later engine may keep its own.
  if (kept_) created = false;
}

void Ads::ShowBanner() { Trace::Emit("adRequest", {{"kind", "banner"}}); }

void Ads::HideBanner() {}

void Ads::ShowInter() { Trace::Emit("adRequest", {{"kind", "interstitial"}}); }

bool Ads::CheckRewardReady() { return false; }

void Ads::ShowReward() {}

void Ads::RequestInter() { interFailed = false; }

}  // namespace rf
