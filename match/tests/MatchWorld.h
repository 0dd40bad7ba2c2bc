#pragma once
// A headless duel scene over the test content with the real engine systems (input, widgets,
// tweens, sound, physics), a preference store of its own, and stand-in fighters that carry
// the real controllers but no body or puppet.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "data/DataTypes.h"
#include "data/EnemyData.h"
#include "duel/ActorControl.h"
#include "duel/DuelTypes.h"
#include "duel/EnemyControl.h"
#include "match/DataCards.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "match/MatchTypes.h"
#include "match/UIManager.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/tween/TweenSystem.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"
#include "services/ServiceTypes.h"

namespace rf::test {

class MatchWorld {
 public:
  static constexpr double kFrame = 1.0 / 60;

  explicit MatchWorld(unsigned long long seed = 1) {
    SetLogToStderr(false);
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterDataTypes();
    RegisterServiceTypes();
    RegisterDuelTypes();
    RegisterMatchTypes();
    prefsFile_ = std::filesystem::temp_directory_path() /
                 ("ragfight_match_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsFile_);
    Prefs().Open(prefsFile_.string());
    EngineOptions o;
    o.contentRoot = RAGFIGHT_MATCH_TEST_CONTENT;
    o.seed = seed;
    engine = std::make_unique<Engine>(o);
    Input().Reset();
    InstallInput(*engine, "");
    engine->AddSystem(std::make_unique<UiSystem>());
    engine->AddSystem(std::make_unique<TweenSystem>());
    InstallAudio(*engine);
    InstallPhysics(*engine);
    Time::SetTimeScale(1);
  }
  ~MatchWorld() {
    engine.reset();
    std::filesystem::remove(prefsFile_);
  }

  // Starts the game as it starts (the ad service in the start-up scene, kept from then on),
  // then loads a scene; the fighters start with its first frame.
  void Load(const char* scene = "Tes") {
    ASSERT_TRUE(engine->LoadSceneNow("Boot"));
    Frame();
    ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
  }
  // Interstitial requests so far: the ad service's stored pacing counter (fresh store, one
  // interstitial every three requests).
  static int InterstitialRequests() { return Prefs().GetInt("adsCounter", 0); }
  void Frame() { engine->Frame(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs whole frames for this many game seconds (at time scale 1).
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  std::string PrefsFile() const { return prefsFile_.string(); }

  GameManager& Gm() { return *GameManager::gameManager; }
  LevelManagerDuel& Ladder() { return *LevelManagerDuel::levelManager; }
  UIManager& Ui() { return *UIManager::uiManager; }
  ActorControl& PlayerControl() { return *Gm().playerControl; }
  // The ladder as these rungs, before the first frame.
  void SetLadder(std::initializer_list<const char*> rungs) {
    auto& levels = Ladder().levels;
    levels.clear();
    for (const char* r : rungs) levels.push_back(Resources::Load<EnemyData>(r));
  }
  // A scene object by its slash path from a root ("Canvas/Complete/Cards/Slot0").
  static Object* At(const std::string& path) {
    const size_t slash = path.find('/');
    Object* root = Object::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->FindChild(path.substr(slash + 1));
  }

  std::unique_ptr<Engine> engine;

 private:
  std::filesystem::path prefsFile_;
};

}  // namespace rf::test
