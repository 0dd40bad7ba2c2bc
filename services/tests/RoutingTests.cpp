// The routes between scenes with the real match manager: from the start-up scene to "Menu",
// then to the duel, the tutorial, the rumble (absent from this build), the shop and back.
#include "data/DataTypes.h"
#include "duel/DuelTypes.h"
#include "match/GameManager.h"
#include "match/MatchTypes.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/tween/TweenSystem.h"
#include "services/Ads.h"
#include "services/ServiceTypes.h"
#include "services/tests/FrontEndWorld.h"

namespace rf::test {
namespace {

struct RoutingWorld {
  RoutingWorld() {
    SetLogToStderr(false);
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterDataTypes();
    RegisterServiceTypes();
    RegisterFrontEndTypes();
    RegisterDuelTypes();
    RegisterMatchTypes();
    prefsFile = std::filesystem::temp_directory_path() /
                ("ragfight_routing_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsFile);
    Prefs().Open(prefsFile.string());
    EngineOptions o;
    o.contentRoot = RAGFIGHT_ROUTING_TEST_CONTENT;
    engine = std::make_unique<Engine>(o);
    Input().Reset();
    InstallInput(*engine, "");
    engine->AddSystem(std::make_unique<UiSystem>());
    engine->AddSystem(std::make_unique<TweenSystem>());
    InstallPhysics(*engine);
    InstallAds(*engine, QuickAds());
  }
  ~RoutingWorld() {
    engine.reset();
    std::filesystem::remove(prefsFile);
  }
  void Frames(int n) { engine->RunFrames(n, 1.0 / 60); }

  std::filesystem::path prefsFile;
  std::unique_ptr<Engine> engine;
};

TEST(Routing, TheStartUpSceneLeadsToTheMenu) {
  RoutingWorld w;
  ASSERT_TRUE(w.engine->LoadSceneNow("Start"));
  w.Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  ASSERT_NE(GameManager::gameManager, nullptr);
  EXPECT_NE(Ads::_instance, nullptr);
}

TEST(Routing, TheMenuRoutesByTheTutorialFlag) {
  struct Case {
    const char* operation;
    int tutorialDone;  // -1: never stored
    const char* scene;
    int tutorialDoneAfter;  // on disk; -1: still never stored
    const char* logged;
  };
  const Case cases[] = {
      {"GoPlayDuel", -1, "1_Tutorial", -1, nullptr},
      {"GoPlayDuel", 1, "Tes", 1, nullptr},
      {"GoPlayRumble", -1, "1_Tutorial", -1, nullptr},
      // The rumble scene is not in this build: a clear line, and the menu stays.
      {"GoPlayRumble", 1, "Menu", 1, "Scene 'Beta' is not in the build"},
      {"GoShop", -1, "purchase", -1, nullptr},
      {"GoFight", -1, "Tes", 1, nullptr},
      {"ClickRestart", -1, "Menu", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " with TutorialDone " + std::to_string(c.tutorialDone));
    RoutingWorld w;
    if (c.tutorialDone >= 0) {
      Prefs().SetInt("TutorialDone", c.tutorialDone);
      Prefs().Save();
    }
    ASSERT_TRUE(w.engine->LoadSceneNow("Menu"));
    w.Frames(1);
    GameManager* gm = GameManager::gameManager;
    ASSERT_NE(gm, nullptr);
    LogCapture log;
    gm->Type().FindMethod(c.operation)->call(*gm, 0);  // as the menu's button would
    w.Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
    PreferenceStore disk;
    disk.Open(w.prefsFile.string());
    EXPECT_EQ(disk.GetInt("TutorialDone", -1), c.tutorialDoneAfter);
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  }
}

}  // namespace
}  // namespace rf::test
