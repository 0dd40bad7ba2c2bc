/*
 * Ties an ad client to the engine's frame loop. InstallAds builds the house client, wraps it in an
 * AdSystem and gives that to the engine, whose BeginFrame then drives the client.
 */
#include "runtime/ads/AdSystem.h"

#include "runtime/ads/HouseAdNetwork.h"
#include "runtime/core/Time.h"

namespace rf {

AdSystem::AdSystem(std::unique_ptr<AdNetwork> network) : network_(std::move(network)) {}

AdSystem::~AdSystem() = default;

void AdSystem::BeginFrame() { network_->Update(Time::UnscaledDeltaTime()); }

AdSystem* AdSystem::Find() { return Engine::Exists() ? Engine::Current().GetSystem<AdSystem>() : nullptr; }

void RegisterAdTypes() { Content::RegisterRecord<HouseAdSettings>(); }

HouseAdNetwork* InstallAds(Engine& engine) { return InstallAds(engine, HouseAdSettings::FromContent(engine.content())); }

HouseAdNetwork* InstallAds(Engine& engine, HouseAdSettings settings) {
  auto network = std::make_unique<HouseAdNetwork>(std::move(settings));
  // Taken before the move empties the unique_ptr; the caller's pointer does not own the client.
  HouseAdNetwork* raw = network.get();
  engine.AddSystem(std::make_unique<AdSystem>(std::move(network)));
  return raw;
}

}  // namespace rf
