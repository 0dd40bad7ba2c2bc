#pragma once
// The game's point of contact with the ad network. This client has no network yet: it never
// has an ad to show, and it records the requests the screens make in the trace ("adRequest").
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Ads : public Component {
  RF_COMPONENT(Ads)
 public:
  // The service all scenes reach; set on its first frame, cleared when it is destroyed.
  inline static Ads* _instance = nullptr;
  // True once an Ads object has been kept across scene changes.
  inline static bool created = false;

  std::string adUnitBanner;  // ad unit of the banner
  std::string adUnitInter;   // ad unit of the interstitial
  std::string adUnitReward;  // ad unit of the rewarded video
  bool useRewardAds = false; // whether rewarded videos are offered at all
  bool interFailed = false;  // the last interstitial load failed
  bool rewardFailed = false; // the last rewarded-video load failed
  int adsDelay = 3;          // at most one interstitial per this many requests

  static void Describe(TypeBuilder<Ads>& t);

  // Shows or hides the bottom banner.
  void ShowBanner();
  void HideBanner();
  // Asks for an interstitial (subject to pacing).
  void ShowInter();
  // True when a rewarded video can be offered.
  bool CheckRewardReady();
  // Shows the rewarded video if one is loaded.
  void ShowReward();
  // Loads a fresh interstitial.
  void RequestInter();

  // Keeps the first service across scene changes.
  void OnCreate() override;
  // Publishes the service.
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool kept_ = false;  // this is the object kept across scene changes
};

}  // namespace rf
