#pragma once
// The ad service of the engine: owns the ad network client and advances it in real time at
// the start of every frame, so its notifications land before the components' frame handlers.
#include <memory>

#include "runtime/ads/AdNetwork.h"
#include "runtime/ads/HouseAdSettings.h"
#include "runtime/core/Engine.h"

namespace rf {

class HouseAdNetwork;

class AdSystem : public EngineSystem {
 public:
  explicit AdSystem(std::unique_ptr<AdNetwork> network);
  ~AdSystem() override;

  // After input (a close tapped this frame is answered this frame), before the widgets.
  int Order() const override { return -50; }
  void BeginFrame() override;

  AdNetwork& Network() { return *network_; }
  // The running engine's ad system, or null.
  static AdSystem* Find();

 private:
  std::unique_ptr<AdNetwork> network_;
};

// Registers the house-ad settings record with the content loader (once per process).
void RegisterAdTypes();
// Adds the ad system with the house client, set up from the content's "ads/settings".
HouseAdNetwork* InstallAds(Engine& engine);
// The same with the given settings (tests).
HouseAdNetwork* InstallAds(Engine& engine, HouseAdSettings settings);

}  // namespace rf
