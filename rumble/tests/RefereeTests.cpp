// The end of a rumble: cleared when every enemy's body is dead, lost when the player's is, with
// the panels, the gems and the controls to go on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "rumble/RumbleReferee.h"
#include "rumble/tests/RumbleWorld.h"

namespace rf::test {
namespace {

// The "Ring" scene, with a store of its own.
struct Ring {
  Ring() {
    // The process id and test name keep tests that run side by side from sharing a store.
    dir = std::filesystem::temp_directory_path() /
          ("ragfight_rumble_ring_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Prefs().Open((dir / "prefs.json").string());
    // Starting at 5 rather than 0 shows that the payment is added to the balance.
    Prefs().SetInt("gem", 5);
    Load();
  }
  ~Ring() {
    Prefs().Open((dir / "other.json").string());
    std::filesystem::remove_all(dir);
  }
  // Loading replaces the scene's objects, so the manager and the referee are looked up anew each
  // time. Preferences that the scene should start with have to be set before this call.
  void Load() {
    loaded = w.engine.LoadSceneNow("Ring");
    w.Frames(2);
    gm = GameManagerNew::gameManager;
    referee = Object::Find("Match")->GetComponent<RumbleReferee>();
  }
  // Goes through the body's own HeadHit with no health left, instead of writing isDead directly.
  void Kill(RagdollSystem* body) {
    body->HP = 0;
    body->HeadHit();
  }
  Object* Panel(const char* name) { return w.engine.ActiveScene().FindRoot(name); }

  std::filesystem::path dir;
  RumbleWorld w;
  bool loaded = false;
  GameManagerNew* gm = nullptr;
  RumbleReferee* referee = nullptr;
};

TEST(RumbleReferee, EveryEnemyDeadClearsTheLevelPaysGemsAndShowsThePanelAfterItsDelay) {
  Ring r;
  ASSERT_TRUE(r.loaded);
  ASSERT_EQ(r.gm->enemies.size(), 2u);
  r.w.RunFor(2);
  r.Kill(r.gm->enemies[0].ragdoll.Get());
  r.w.RunFor(0.5);
  // One of two enemies is dead: the count already shows it, but the fight goes on.
  EXPECT_EQ(r.referee->Outcome(), "");
  EXPECT_EQ(r.referee->Beaten(), 1);
  r.Kill(r.gm->enemies[1].ragdoll.Get());
  r.w.RunFor(0.2);
  EXPECT_EQ(r.referee->Outcome(), "cleared");
  // Paid at the decision, before the panel is up: 5 + 10.
  EXPECT_EQ(Prefs().GetInt("gem"), 15);
  const auto ends = r.w.trace.OfType("rumbleEnd");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["beaten"], 2);
  EXPECT_EQ(ends[0]["level"], 1);
  // The runs of 2 s and 0.5 s plus a few frames; anything from 2.5 to 2.7 passes.
  EXPECT_NEAR(ends[0]["seconds"].get<double>(), 2.6, 0.1);
  EXPECT_FALSE(r.Panel("Cleared")->activeSelf());
  r.w.RunFor(r.referee->panelDelay);
  EXPECT_TRUE(r.Panel("Cleared")->activeSelf());
  EXPECT_FALSE(r.Panel("Defeat")->activeSelf());
  // The two and a half seconds are rounded down to 0:02.
  EXPECT_EQ(r.Panel("Cleared")->FindChild("Line")->GetComponent<Text>()->text, "Time 0:02   Enemies beaten 2   Gems +10");
  EXPECT_TRUE(r.Panel("Cleared")->FindChild("Next")->activeSelf());
  // The enemies stay dead all this time, so a referee that decided again would trace and pay
  // twice.
  r.w.RunFor(3);
  EXPECT_EQ(r.w.trace.OfType("rumbleEnd").size(), 1u);
  EXPECT_EQ(Prefs().GetInt("gem"), 15);  // paid once

  // "Next" keeps the level reached and plays it.
  r.referee->Next();
  r.w.Frames(2);
  // The earlier pointer belonged to the scene that Next replaced.
  r.gm = GameManagerNew::gameManager;
  EXPECT_EQ(LevelManagerNew::levelManager->curLevel, 1);
  // The second level has three enemies where the first had two, so the stored level really was the
  // one loaded.
  EXPECT_EQ(r.gm->enemies.size(), 3u);
  EXPECT_EQ(Prefs().GetInt(LevelManagerNew::kLevelKey), 1);
}

TEST(RumbleReferee, ThePlayersDeathLosesWithoutGemsAndTheLastLevelOffersNoNext) {
  Ring r;
  ASSERT_TRUE(r.loaded);
  r.Kill(r.gm->player.ragdoll.Get());
  r.w.RunFor(0.3);
  EXPECT_EQ(r.referee->Outcome(), "defeat");
  r.w.RunFor(r.referee->panelDelay);
  EXPECT_TRUE(r.Panel("Defeat")->activeSelf());
  EXPECT_FALSE(r.Panel("Cleared")->activeSelf());
  // Still the 5 set by the fixture.
  EXPECT_EQ(Prefs().GetInt("gem"), 5);
  // Again: the same level afresh.
  r.referee->Again();
  r.w.Frames(2);
  EXPECT_EQ(r.w.engine.ActiveScene().Name(), "Ring");
  // A living player shows that the scene was built again and not merely shown again.
  EXPECT_FALSE(GameManagerNew::gameManager->player.ragdoll->isDead);

  // On the last level the cleared panel hides "next".
  Prefs().SetInt(LevelManagerNew::kLevelKey, 1);
  // The level key set just above takes effect through this load.
  r.Load();
  // All die before the next frame, so a single count goes from none to the full number.
  for (const ActorClass& e : r.gm->enemies) r.Kill(e.ragdoll.Get());
  // The extra 0.2 s leaves the referee time to notice the deaths before its delay starts to run.
  r.w.RunFor(0.2 + r.referee->panelDelay);
  EXPECT_TRUE(r.Panel("Cleared")->activeSelf());
  EXPECT_FALSE(r.Panel("Cleared")->FindChild("Next")->activeSelf());
  r.referee->Menu();
  r.w.Frames(1);
  EXPECT_EQ(r.w.engine.ActiveScene().Name(), "Menu");
}

}  // namespace
}  // namespace rf::test
