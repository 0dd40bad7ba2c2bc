#pragma once
// A headless front end over the test content: the engine with input, widgets and the house ad
// client (quick loads), a preference file of its own that outlives a restart of the "game"
// (a new engine over the same file), and stand-ins for the match's components.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DataTypes.h"
#include "runtime/ads/AdSystem.h"
#include "runtime/ads/HouseAdNetwork.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"
#include "services/FrontEndTypes.h"

namespace rf::test {

// Stands in for the fighter controller on the shop's models: records whether it started.
class ActorControl : public Component {
  RF_COMPONENT(ActorControl)
 public:
  static void Describe(TypeBuilder<ActorControl>&) {}
  void OnStart() override { started = true; }
  bool started = false;
};

// Stands in for the match's continue and end-of-run operations.
class RewardProbe : public Component {
  RF_COMPONENT(RewardProbe)
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static void Describe(TypeBuilder<RewardProbe>& t) {
    t.Method("ContinueGame", &RewardProbe::ContinueGame).Method("RestartGame", &RewardProbe::RestartGame);
  }
  void ContinueGame() { Calls().push_back("ContinueGame"); }
  void RestartGame() { Calls().push_back("RestartGame"); }
};

inline HouseAdSettings QuickAds() {
  HouseAdSettings s;
  s.initDelay = 0;
  s.banner.loadDelay = s.interstitial.loadDelay = s.rewardedVideo.loadDelay = 0.1f;
  s.videoSeconds = 1;
  return s;
}

class FrontEndWorld {
 public:
  static constexpr double kFrame = 1.0 / 60;

  explicit FrontEndWorld(HouseAdSettings ads = QuickAds()) : ads_(std::move(ads)) {
    SetLogToStderr(false);
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterDataTypes();
    RegisterFrontEndTypes();
    TypeRegistry::AddComponent<ActorControl>();
    TypeRegistry::AddComponent<RewardProbe>();
    RewardProbe::Calls().clear();
    prefsFile_ = std::filesystem::temp_directory_path() /
                 ("ragfight_frontend_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsFile_);
    Start();
  }
  ~FrontEndWorld() {
    engine.reset();
    Prefs().SetFailSavesForTesting(false);
    std::filesystem::remove(prefsFile_);
  }

  // The game process ends and starts again over the same preference file.
  void Restart() {
    engine.reset();
    Start();
  }

  void Load(const char* scene) { ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene; }
  void Frames(int n = 1) { engine->RunFrames(n, kFrame); }
  HouseAdNetwork& Network() { return *network; }

  // A scene object by its slash path from a root ("Canvas/Purchase/Content").
  static Object* At(const std::string& path) {
    const size_t slash = path.find('/');
    Object* root = Object::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->FindChild(path.substr(slash + 1));
  }
  // The stored values as a fresh start of the game would read them from disk.
  PreferenceStore OnDisk() const {
    PreferenceStore disk;
    disk.Open(prefsFile_.string());
    return disk;
  }
  std::string PrefsFile() const { return prefsFile_.string(); }

  std::unique_ptr<Engine> engine;
  HouseAdNetwork* network = nullptr;

 private:
  void Start() {
    Prefs().Open(prefsFile_.string());
    EngineOptions o;
    o.contentRoot = RAGFIGHT_FRONTEND_TEST_CONTENT;
    engine = std::make_unique<Engine>(o);
    Input().Reset();
    InstallInput(*engine, "");
    engine->AddSystem(std::make_unique<UiSystem>());
    network = InstallAds(*engine, ads_);
    Time::SetTimeScale(1);
  }

  HouseAdSettings ads_;
  std::filesystem::path prefsFile_;
};

}  // namespace rf::test
