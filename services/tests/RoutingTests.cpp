// The routes between scenes with the real match manager: from the start-up scene to "Menu",
// then to the duel, the tutorial, the rumble, the shop and back, and a scene missing from the
// build; and
// the game's own front-end scenes loading cleanly and routing by their controls.
#include "data/DataTypes.h"
#include "duel/DuelTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "match/GameManager.h"
#include "match/MatchTypes.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/puppet/PuppetTypes.h"
#include "ragdoll/RagdollTypes.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/GameManagerNew.h"
#include "rumble/RumbleTypes.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "runtime/core/WatchAgain.h"
#include "services/ItemManager.h"
#include "services/TutorialGuide.h"
#include "runtime/tween/TweenSystem.h"
#include "services/Ads.h"
#include "services/PlayerSettings.h"
#include "services/ServiceTypes.h"
#include "services/tests/FrontEndWorld.h"

namespace rf::test {
namespace {

struct RoutingWorld {
  // The test's own content, or the game's with a build list of the front-end scenes.
  explicit RoutingWorld(bool gameContent = false) {
    SetLogToStderr(false);
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterDataTypes();
    RegisterServiceTypes();
    RegisterFrontEndTypes();
    RegisterDuelTypes();
    RegisterMatchTypes();
    RegisterPuppetTypes();
    RegisterRagdollTypes();
    RegisterRumbleTypes();
    prefsFile = std::filesystem::temp_directory_path() /
                ("ragfight_routing_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsFile);
    Prefs().Open(prefsFile.string());
    EngineOptions o;
    o.contentRoot = gameContent ? RAGFIGHT_GAME_CONTENT : RAGFIGHT_ROUTING_TEST_CONTENT;
    if (gameContent) o.modRoots = {RAGFIGHT_GAME_BUILD};
    engine = std::make_unique<Engine>(o);
    Input().Reset();
    InstallInput(*engine, "");
    engine->AddSystem(std::make_unique<UiSystem>());
    engine->AddSystem(std::make_unique<TweenSystem>());
    InstallPhysics(*engine);
    InstallAudio(*engine);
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

TEST(Routing, ASceneNotInTheBuildIsToldAndTheMenuStays) {
  RoutingWorld w;
  ASSERT_TRUE(w.engine->LoadSceneNow("Menu"));
  w.Frames(1);
  LogCapture log;
  SceneManager::LoadScene("Endless");
  w.Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  EXPECT_TRUE(log.Contains("Scene 'Endless' is not in the build"));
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
      {"GoPlayRumble", 1, "Beta", 1, nullptr},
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
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
  }
}

// Clicks the named control of the active scene as a finger would.
void Click(const std::string& path) {
  // Splits at the first slash: "Canvas/Menu/Play" gives the root "Canvas" and the child path
  // "Menu/Play". The path needs both parts.
  const size_t slash = path.find('/');
  Object* o = Object::Find(path.substr(0, slash))->FindChild(path.substr(slash + 1));
  ASSERT_NE(o, nullptr) << path;
  o->GetComponent<Button>()->Click();
}

struct Screen {
  int width, height;
};
// A 16:9 desktop, a phone at 844x390 and pixel ratio 3, a 20:9 phone, a 4:3 tablet.
constexpr Screen kScreens[] = {{1280, 720}, {2532, 1170}, {2400, 1080}, {1024, 768}};

// The laid-out rectangles of the named controls of the active scene, at the screen size set.
std::vector<UiRect> ControlRects(const std::vector<const char*>& names) {
  std::vector<UiRect> rects;
  for (const char* name : names) {
    auto rect = UiSystem::Find()->FindControlRect(name);
    EXPECT_TRUE(rect) << name;
    rects.push_back(rect ? *rect : UiRect{});
  }
  return rects;
}

void ExpectApart(const std::vector<const char*>& names, const std::vector<UiRect>& rects) {
  for (size_t a = 0; a < rects.size(); ++a)
    for (size_t b = a + 1; b < rects.size(); ++b) {
      const bool apart = rects[a].Max().x <= rects[b].position.x || rects[b].Max().x <= rects[a].position.x ||
                         rects[a].Max().y <= rects[b].position.y || rects[b].Max().y <= rects[a].position.y;
      EXPECT_TRUE(apart) << names[a] << " and " << names[b];
    }
}

// The duel's thumb controls, the pause control and the banner never cover one another, on wide
// and narrow landscape screens, in either hand's layout; the banner keeps to the bottom strip
// below every control.
TEST(GameScenes, TheDuelsControlsAndTheBannerDoNotOverlap) {
  RoutingWorld w(true);
  ASSERT_TRUE(w.engine->LoadSceneNow("Start"));
  w.Frames(3);
  ASSERT_TRUE(w.engine->LoadSceneNow("Tes"));
  w.Frames(30);
  const std::vector<const char*> names = {"Strip", "Fixed Joystick", "LPunch", "RPunch", "LKick", "RKick", "Pause"};
  for (bool leftHanded : {false, true}) {
    PlayerSettings::SetLeftHanded(leftHanded);
    w.Frames(1);
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                   (leftHanded ? " left-handed" : ""));
      Input().SetScreenSize(screen.width, screen.height);
      const std::vector<UiRect> rects = ControlRects(names);
      ExpectApart(names, rects);
      for (size_t i = 1; i < rects.size(); ++i)
        EXPECT_LT(rects[i].Max().y, rects[0].position.y) << names[i] << " reaches down to the banner's strip";
    }
  }
  PlayerSettings::SetLeftHanded(false);
}

// The menu's controls stand apart on every screen, the list of fights' opener beside the rest;
// the list, once open, covers the menu with its own rows and BACK.
TEST(GameScenes, TheMenusControlsDoNotOverlap) {
  WatchAgain::SetShelfBackend([] { return std::vector<KeptFight>(3, KeptFight{}); }, [](long long) {});
  struct Unset {
    ~Unset() { WatchAgain::SetShelfBackend(nullptr, nullptr); }
  } unset;
  RoutingWorld w(true);
  ASSERT_TRUE(w.engine->LoadSceneNow("Start"));
  w.Frames(3);
  ASSERT_TRUE(w.engine->LoadSceneNow("Menu"));
  w.Frames(30);
  const std::vector<const char*> names = {"Duel", "Rumble", "Shop", "Settings", "Sandbox", "Fights"};
  const std::vector<const char*> list = {"FightsBack", "Row0", "Row1", "Row2"};
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Input().SetScreenSize(screen.width, screen.height);
    ExpectApart(names, ControlRects(names));
  }
  Object::Find("Fights")->GetComponent<Button>()->Click();
  w.Frames(1);
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " with the list open");
    Input().SetScreenSize(screen.width, screen.height);
    ExpectApart(list, ControlRects(list));
  }
}

// The rumble's pause control stands clear of its BACK control and its stick on every screen, and
// goes away with the fight: once an end panel shows, only the panel's controls remain.
TEST(GameScenes, TheRumblesPauseControlStandsClearAndGoesWithTheFight) {
  RoutingWorld w(true);
  ASSERT_TRUE(w.engine->LoadSceneNow("Beta"));
  w.Frames(3);
  const std::vector<const char*> names = {"Pause", "Back", "Fixed Joystick"};
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Input().SetScreenSize(screen.width, screen.height);
    ExpectApart(names, ControlRects(names));
  }
  Object* pause = Object::Find("Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->ActiveInHierarchy());
  GameManagerNew::gameManager->player.ragdoll->HP = 0;
  GameManagerNew::gameManager->player.ragdoll->HeadHit();
  w.Frames(120);  // the death, then the defeat panel 1.5 s later
  ASSERT_TRUE(Object::Find("EndPanels")->FindChild("Defeat")->ActiveInHierarchy());
  EXPECT_FALSE(pause->ActiveInHierarchy());
}

TEST(GameScenes, LoadCleanlyAndTheirControlsRoute) {
  RoutingWorld w(true);
  LogCapture log;
  ASSERT_TRUE(w.engine->LoadSceneNow("Start"));
  w.Frames(3);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Menu");
  ASSERT_NE(Ads::_instance, nullptr);
  EXPECT_TRUE(Ads::_instance->useRewardAds);
  EXPECT_EQ(Object::Find("Canvas")->FindChild("Gems/Count")->GetComponent<Text>()->text, "0");

  // A fresh install goes through the tutorial first.
  Click("Canvas/Duel");
  w.Frames(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "1_Tutorial");
  w.Frames(10);
  EXPECT_NE(Object::FindWithTag("Player"), nullptr) << "the chosen fighter is spawned";
  EXPECT_EQ(Object::Find("Lesson")->GetComponent<TutorialGuide>()->Step(), 0);
  Click("Canvas/Skip");
  w.Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Tes");
  EXPECT_EQ(Prefs().GetInt("TutorialDone", 0), 1);

  ASSERT_TRUE(w.engine->LoadSceneNow("Menu"));
  w.Frames(2);
  Click("Canvas/Rumble");
  w.Frames(3);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Beta") << "the rumble route reaches the rumble";
  EXPECT_NE(Object::Find("PlayerFighter"), nullptr);
  Click("Canvas/Back");
  w.Frames(2);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "Menu") << "the rumble's back control";

  Click("Canvas/Shop");
  w.Frames(3);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "purchase");
  ItemManager& shop = *Object::Find("Shop")->GetComponent<ItemManager>();
  ASSERT_NE(shop.LoadedChar(), nullptr) << "the default fighter stands in the shop";
  EXPECT_EQ(Prefs().GetString("char", "-"), "0_Brenno");
  Click("Canvas/Menu/Fighters");
  w.Frames(1);
  EXPECT_EQ(Object::Find("Canvas")->FindChild("Purchase/Content")->ChildCount(), shop.Cards().size());
  Click("Canvas/Purchase/Back");
  Click("Canvas/Menu/Play");
  w.Frames(3);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Tes") << "the shop's play control reaches the duel";

  ASSERT_TRUE(w.engine->LoadSceneNow("purchase"));
  w.Frames(2);
  Click("Canvas/Menu/Home");
  w.Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");

  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find("Content error"), std::string::npos) << line;
    EXPECT_EQ(line.find("has no operation"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace rf::test
