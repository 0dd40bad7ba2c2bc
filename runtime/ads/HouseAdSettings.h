#pragma once
// How the game's own offline ad client behaves: per kind of ad, how often a load fills, how
// often it fails, and how long it takes; how long a rewarded video plays; what the house ads
// say. Read from the content record "ads/settings" (a HouseAdSettings record), so a mod or a
// test can try every path: no fill, failed loads, slow loads.
#include <memory>
#include <string>

#include "runtime/core/Content.h"
#include "runtime/core/Reflect.h"

namespace rf {

// The behaviour of loads of one kind of ad.
struct HouseAdSlotSettings {
  RF_TYPE(HouseAdSlotSettings)
 public:
  float fill = 1;         // chance (0..1) that a load that reached the network gets an ad
  float failure = 0;      // chance (0..1) that a load fails as a network error would
  float loadDelay = 0.5f; // real seconds until a load answers

  static void Describe(TypeBuilder<HouseAdSlotSettings>& t) {
    t.Field("fill", &HouseAdSlotSettings::fill)
        .Field("failure", &HouseAdSlotSettings::failure)
        .Field("loadDelay", &HouseAdSlotSettings::loadDelay);
  }
};

class HouseAdSettings : public Record {
  RF_TYPE(HouseAdSettings)
 public:
  HouseAdSlotSettings banner;
  HouseAdSlotSettings interstitial;
  HouseAdSlotSettings rewardedVideo;
  float initDelay = 0.1f;         // real seconds until initialisation completes
  float videoSeconds = 5;         // real seconds a rewarded video plays before it pays
  bool pauseGameWhileOpen = true; // full-screen ads stop game time until they close
  int seed = 1;                   // the client's own random sequence (fill and failure rolls)
  std::string bannerText = "NEW FIGHTERS IN THE SHOP!";
  std::string interstitialTitle = "RAGFIGHT";
  std::string interstitialText = "Win duels, earn gems, unlock new fighters.";
  std::string videoTitle = "FIGHT ON!";
  std::string videoText = "Watch to the end to get back up and continue.";

  static void Describe(TypeBuilder<HouseAdSettings>& t) {
    t.Field("banner", &HouseAdSettings::banner)
        .Field("interstitial", &HouseAdSettings::interstitial)
        .Field("rewardedVideo", &HouseAdSettings::rewardedVideo)
        .Field("initDelay", &HouseAdSettings::initDelay)
        .Field("videoSeconds", &HouseAdSettings::videoSeconds)
        .Field("pauseGameWhileOpen", &HouseAdSettings::pauseGameWhileOpen)
        .Field("seed", &HouseAdSettings::seed)
        .Field("bannerText", &HouseAdSettings::bannerText)
        .Field("interstitialTitle", &HouseAdSettings::interstitialTitle)
        .Field("interstitialText", &HouseAdSettings::interstitialText)
        .Field("videoTitle", &HouseAdSettings::videoTitle)
        .Field("videoText", &HouseAdSettings::videoText);
  }

  // The content's "ads/settings" record, or the defaults above when there is none (a bad
  // record is logged, naming the file and field, and the defaults are used).
  static HouseAdSettings FromContent(Content& content);
};

}  // namespace rf
