// The match manager: the chosen character, the upgrade table, bookings with their floating
// texts, the gem payment and the routing between scenes.
#include <limits>

#include "MatchWorld.h"

#include "duel/ButtonControl.h"
#include "duel/TouchControl.h"
#include "match/DamagePopup.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace rf::test {
namespace {

// Puts the catalogue card at `position` (or none, -1) into slot 0 and chooses it.
void Choose(MatchWorld& w, int position) {
  // The slot points at the catalogue's own card, not at a copy, because ChooseStats goes by the
  // card's place in dataCards to pick the statistic.
  DataCards& cards = *DataCards::data;
  cards.cardIds[0] = position < 0 ? nullptr : &cards.dataCards[position];
  w.Gm().ChooseStats(0);
}

TEST(MatchManager, EachCataloguePositionRaisesItsStatisticAndRatesStopAt04) {
  using Stat = float ActorControl::*;
  struct Case {
    int position;
    // A pointer to member lets one loop set and read a different statistic for each row.
    Stat stat;
    float start;
    float expected;
  };
  // A rate is compared with 0.4 before the step of 0.1 is added, and the sum is not cut back: 0.35
  // becomes 0.45 and 0.39 becomes 0.49, while 0.4 and 0.5 stay as they are.
  const Case cases[] = {
      {1, &ActorControl::attackDamage, 2.5f, 3.5f}, {2, &ActorControl::maxSTM, 5, 6},
      {3, &ActorControl::mvSpeed, 5, 6},            {4, &ActorControl::counterRate, 0, 0.1f},
      {4, &ActorControl::counterRate, 0.35f, 0.45f}, {4, &ActorControl::counterRate, 0.4f, 0.4f},
      {5, &ActorControl::evasionRate, 0.3f, 0.4f},   {5, &ActorControl::evasionRate, 0.5f, 0.5f},
      {6, &ActorControl::blockRate, 0.39f, 0.49f},   {6, &ActorControl::blockRate, 0.4f, 0.4f},
  };
  // One world serves all rows, so each row writes its start value first and owes nothing to the
  // picks before it.
  MatchWorld w;
  w.Load();
  w.Frame();
  ActorControl& pc = w.PlayerControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " from " << c.start);
    pc.*c.stat = c.start;
    Choose(w, c.position);
    EXPECT_NEAR(pc.*c.stat, c.expected, 1e-6f);
  }

  // Position 0: one more maximum health and one more health, on the bar too.
  w.Gm().plHP = 50;
  Choose(w, 0);
  EXPECT_EQ(pc.maxHP, 101);
  EXPECT_EQ(w.Gm().plHP, 51);
  EXPECT_EQ(pc.HPbar->MaxValue(), 101);
  EXPECT_EQ(pc.HPbar->Value(), 51);

  // A card that is not in the catalogue changes nothing.
  const float damage = pc.attackDamage, plHP = w.Gm().plHP;
  Choose(w, -1);
  // This card has an address outside dataCards, so it has no position and raises nothing. An empty
  // slot and the slot number -1 must be ignored in the same way.
  Card stray;
  DataCards::data->cardIds[0] = &stray;
  w.Gm().ChooseStats(0);
  w.Gm().ChooseStats(-1);
  EXPECT_EQ(pc.attackDamage, damage);
  EXPECT_EQ(w.Gm().plHP, plHP);
  EXPECT_EQ(pc.maxHP, 101);
}

TEST(MatchManager, FiveBlockPicksFromZeroEndAt04) {
  MatchWorld w;
  w.Load();
  w.Frame();
  ActorControl& pc = w.PlayerControl();
  pc.blockRate = 0;
  for (int i = 0; i < 4; ++i) Choose(w, 6);
  // Four float steps of 0.1 need not sum to exactly 0.4, hence the tolerance here. The fifth pick
  // is compared exactly: if the limit took the sum for slightly less than 0.4, another step would
  // land near 0.5.
  const float four = pc.blockRate;
  EXPECT_NEAR(four, 0.4f, 1e-6f);
  Choose(w, 6);
  EXPECT_EQ(pc.blockRate, four) << "the fifth pick changes nothing";
}

TEST(MatchManager, HealCodeHealsHalfTheMaximumWithoutClamp) {
  MatchWorld w;
  w.Load();
  w.Frame();
  EXPECT_EQ(w.Gm().plHP, 100) << "the fighter's maximum on its first frame";
  w.Gm().plHP = 90;
  // Code 3 stands for no card slot here but for the heal: half of the maximum 100 is added to 90.
  // The 140 stays in plHP, and only the bar is held at 100.
  w.Gm().ChooseStats(3);
  EXPECT_EQ(w.Gm().plHP, 140);
  EXPECT_EQ(w.PlayerControl().HPbar->Value(), 100) << "the slider stops at its maximum";
}

TEST(MatchManager, ChoosingAfterDefeatGoesToMenuWithoutAdvancing) {
  MatchWorld w;
  w.Load();
  w.Frame();
  // Restart marks the run as over, so the choice that follows leads to the menu instead of
  // starting the advance timer.
  w.Gm().Restart();
  TraceCapture trace;
  w.Gm().ChooseStats(1);
  EXPECT_EQ(w.Ladder().curLevel, 0);
  // The scene change asked for by the choice takes effect in the next frame.
  w.Frame();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  // 1.5 s is longer than the one-second advance, so a timer that had been started after all would
  // show up as a title event.
  w.RunFor(1.5);
  EXPECT_TRUE(trace.OfType("title").empty()) << "no next rung";
  EXPECT_EQ(GameManager::gameManager, nullptr) << "the slot empties with its scene";
}

TEST(MatchManager, BookingsAndTheirFloatingTexts) {
  MatchWorld w;
  w.Load();
  w.Frame();
  GameManager& gm = w.Gm();
  ActorControl& pc = w.PlayerControl();
  EnemyControl& ec = *gm.enemyControl;
  TraceCapture trace;
  // 20 is more than the enemy's 10 health, so the first hit already takes it below 0 and the later
  // hits are still booked.
  pc.attackDamage = 20;
  gm.EnemyHit();
  pc.attackDamage = 2.5f;
  gm.EnemyHit();
  gm.EnemyCritHit();
  // A critical hit counts double, 2 * 2.5 = 5, which leaves the enemy at -17.5.
  EXPECT_EQ(gm.enHP, 10 - 20 - 2.5f - 5) << "health may go below 0";
  ec.attackDamage = 10;
  gm.PlayerHit();
  EXPECT_EQ(gm.plHP, 90);
  gm.PlayerBlocking();
  EXPECT_EQ(gm.plHP, 85) << "a block costs half";
  // An evasion costs one point of stamina and no health. Starting from 0.5 shows that the cost is
  // taken in full, down to -0.5.
  pc.curStamina = 0.5f;
  gm.PlayerEvading();
  EXPECT_EQ(gm.plHP, 85);
  EXPECT_EQ(pc.curStamina, -0.5f);

  // The events come in the order of the calls above: three hits on the enemy, then three on the
  // player. The index in the loop therefore tells whose body the text belongs to.
  const auto popups = trace.OfType("popup");
  const std::vector<std::string> texts = {"20", "2.5", "CRIT! 5", "10", "Block!", "Dodge!"};
  ASSERT_EQ(popups.size(), texts.size());
  const Vec3 enemyBody = ec.bodyPos->transform().Position();
  const Vec3 playerBody = pc.bodyPos->transform().Position();
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(popups[i]["text"], texts[i]);
    const Vec3 body = i < 3 ? enemyBody : playerBody;
    // Each text stands 0.25 to the -x side of the body it belongs to.
    EXPECT_NEAR(popups[i]["x"].get<float>(), body.x - 0.25f, 1e-4f);
    EXPECT_NEAR(popups[i]["y"].get<float>(), body.y, 1e-4f);
  }
}

TEST(DamagePopup, NumbersPrintWithUpToSevenSignificantDigits) {
  // Whole numbers print without a decimal point, seven digits still print without an exponent, and
  // 100 / 3 is cut to seven digits in total, not seven decimals.
  const std::pair<float, const char*> cases[] = {
      {20, "20"}, {2.5f, "2.5"}, {5, "5"}, {0.1f, "0.1"}, {-3, "-3"}, {1234567, "1234567"}, {100.0f / 3, "33.33333"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(DamagePopup::Number(value), text) << value;
}

TEST(DamagePopup, PopsUpBesideThePointAndIsGoneAfter075s) {
  MatchWorld w;
  w.Load();
  w.Frame();
  Ref<Object> popup = DamagePopup::Create(*w.Gm().normalPopup, {1, 2, 3}, "Block!");
  ASSERT_TRUE(popup);
  const Vec3 at = popup->transform().Position();
  // The popup is shifted by -0.25 on x and on z: 1 becomes 0.75 and 3 becomes 2.75, while the
  // height stays.
  EXPECT_NEAR(at.x, 0.75f, 1e-5f);
  EXPECT_NEAR(at.y, 2, 1e-5f);
  EXPECT_NEAR(at.z, 2.75f, 1e-5f);
  EXPECT_EQ(popup->GetChild(0)->GetComponent<Text>()->text, "Block!");
  // It starts at scale 0, reaches full size within 0.1 s and then shrinks to 0.85, so nothing is
  // visible before the first tween step.
  EXPECT_EQ(popup->transform().localScale, Vec3(0));
  w.Frames(6);  // 0.1 s
  EXPECT_NEAR(popup->transform().localScale.x, 1, 1e-4f);
  w.Frames(30);  // 0.6 s: settled
  EXPECT_NEAR(popup->transform().localScale.x, 0.85f, 1e-4f);
  EXPECT_EQ(popup->transform().Position(), at) << "the popup does not move";
  w.Frames(8);  // 0.733 s
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->ActiveInHierarchy());
  w.Frames(2);  // 0.767 s
  // The object is switched off, not destroyed, so the Ref still holds. That is what lets the next
  // Create take it up again.
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->ActiveInHierarchy()) << "gone from the screen";
  // The next hit raises the same object again, fresh: a hit makes no new object.
  Ref<Object> next = DamagePopup::Create(*w.Gm().normalPopup, {-1, 1, 0}, "12");
  EXPECT_EQ(next.Get(), popup.Get());
  EXPECT_TRUE(next->ActiveInHierarchy());
  EXPECT_NEAR(next->transform().Position().x, -1.25f, 1e-5f);
  EXPECT_EQ(next->GetChild(0)->GetComponent<Text>()->text, "12");
  // Reuse has to reset the scale as well as the text and position, or the second popup would start
  // at the 0.85 where the first one ended.
  EXPECT_EQ(next->transform().localScale, Vec3(0));
  w.Frames(6);
  EXPECT_NEAR(next->transform().localScale.x, 1, 1e-4f);
  // 6 + 40 frames make 0.767 s, so the reused popup runs its full time again from its own start.
  w.Frames(40);
  EXPECT_FALSE(next->ActiveInHierarchy());
}

TEST(MatchManager, PaysTenGemsStoredAndSaved) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // Two wins ask for 10 each and the balance stops at the int maximum. From kMax - 13 the first
  // win pays 10 and leaves room for 3, so the second pays 3; at kMax nothing is paid.
  const struct {
    const char* name;
    int stored;
    bool savesFail;
    int secondPaid;  // what the second of two won levels pays
    int balance;     // after both
  } cases[] = {
      {"a plain win", 5, false, 10, 25},
      {"up to the top of the range", kMax - 13, false, 3, kMax},
      {"at the top of the range", kMax, false, 0, kMax},
      {"every save failing", 1000, true, 10, 1020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatchWorld w;
    Prefs().SetInt("gem", c.stored);
    // Saved before the scene loads, so that the file holds the starting balance even in the row
    // where later saves fail.
    Prefs().Save();
    w.Load();
    w.Frame();
    EXPECT_EQ(w.Gm().gem, c.stored) << "the stored balance, read on the first frame";
    // Switched on only after the first frame, so the failures hit the two payments and nothing
    // before them.
    Prefs().SetFailSavesForTesting(c.savesFail);
    TraceCapture trace;
    w.Gm().CompleteLevel();
    w.Gm().CompleteLevel();
    Prefs().SetFailSavesForTesting(false);
    const int balance = c.balance;
    EXPECT_EQ(w.Gm().gem, balance);
    EXPECT_EQ(Prefs().GetInt("gem"), balance) << "kept in memory for the next save";
    // A second store reads the file by itself. Prefs() would answer from memory and could not show
    // whether the save reached the disk.
    PreferenceStore onDisk;
    ASSERT_TRUE(onDisk.Open(w.PrefsFile()));
    EXPECT_EQ(onDisk.GetInt("gem"), c.savesFail ? c.stored : balance) << "saved at once";

    // The trace tells what was paid and whether the balance it gives is the one on disk.
    const auto gems = trace.OfType("gems");
    ASSERT_EQ(gems.size(), 2u);
    EXPECT_EQ(gems[1]["amount"], c.secondPaid);
    EXPECT_EQ(gems[1]["balance"], balance);
    // The default of true matters: an event that lacks the field counts as a claim that the
    // balance was saved.
    EXPECT_EQ(gems[1].value("saved", true), !c.savesFail) << "an event without it claims the save";
    // The player is told once that progress is not being saved.
    EXPECT_EQ(trace.OfType("notice").size(), c.savesFail ? 1u : 0u);
    EXPECT_EQ(Object::Find("SaveNotice") != nullptr, c.savesFail);

    if (c.savesFail) {
      // The next save that goes through keeps the gems won meanwhile.
      w.Gm().CompleteLevel();
      // Opening the store again rereads the file. Saves work by now, so the third win writes 1030:
      // its own 10 and the 20 that had stayed in memory.
      ASSERT_TRUE(onDisk.Open(w.PrefsFile()));
      EXPECT_EQ(onDisk.GetInt("gem"), balance + 10);
    }
  }
}

TEST(MatchManager, SpawnsTheStoredCharacterOrFallsBackToTheDefault) {
  struct Case {
    const char* stored;  // null: never written
    const char* fighter;
    bool fellBack;
  };
  // An unset choice gives the default fighter silently, while a name that matches no character
  // gives the same fighter with a log line. A value that looks like a path counts as an unknown
  // name, so the last row must not end up with the Rival.
  const Case cases[] = {
      {nullptr, "Hero", false},
      {"2_Kilat", "Rival", false},
      {"0_Brenno", "Hero", false},
      {"9_Nobody", "Hero", true},
      {"../../Fighters/Rival", "Hero", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(unset)");
    MatchWorld w;
    // Must be stored before Load, because the fighter is spawned during the load: it is looked up
    // below without a frame in between.
    if (c.stored) Prefs().SetString("char", c.stored);
    LogCapture log;
    w.Load();
    Object* fighter = Object::FindWithTag("Player");
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->name, c.fighter);
    EXPECT_EQ(log.Contains("playing the default character"), c.fellBack);
    const Vec3 at = fighter->transform().Position();
    EXPECT_NEAR(at.x, -0.25f, 1e-5f);
    EXPECT_NEAR(at.y, 0.1f, 1e-5f);
    EXPECT_NEAR(at.z, 0.333f, 1e-5f);
    EXPECT_NEAR(fighter->transform().Forward().x, 1, 1e-5f) << "the player faces +x";
    EXPECT_NE(fighter->GetComponent<ButtonControl>(), nullptr);
    // The fighter carries both kinds of control, but touch control has to be off while the buttons
    // are in use.
    EXPECT_FALSE(fighter->GetComponent<TouchControl>()->enabled());
    EXPECT_EQ(Engine::Current().TargetFrameRate(), 60);
  }
}

TEST(MatchManager, OutsideTheDuelTheFighterSpawnsButNothingStarts) {
  MatchWorld w;
  // A stored balance other than 0 makes the gem check below meaningful: the manager still shows 0
  // because it doesn't read the store in this scene.
  Prefs().SetInt("gem", 7);
  w.Load("Other");
  w.Frames(2);
  EXPECT_NE(Object::FindWithTag("Player"), nullptr);
  // The fighter exists in the scene, but the manager's own references stay empty, as they are
  // filled only when a duel starts.
  EXPECT_FALSE(w.Gm().player);
  EXPECT_FALSE(w.Gm().enemy);
  EXPECT_EQ(w.Gm().gem, 0);
  EXPECT_EQ(Object::FindWithTag("Enemy"), nullptr);
}

TEST(MatchManager, RoutesBetweenScenes) {
  struct Case {
    const char* name;
    int tutorialDone;  // -1: unset
    int currentLevel;  // -1: unset
    std::function<void(MatchWorld&)> act;
    const char* scene;
  };
  // Both play routes lead to the tutorial while TutorialDone is unset or 0, and to their own scene
  // once it is 1. The fight route goes to the duel without asking.
  const Case cases[] = {
      {"duel before the tutorial", -1, -1, [](MatchWorld& w) { w.Gm().GoPlayDuel(); }, "1_Tutorial"},
      {"duel after it", 1, -1, [](MatchWorld& w) { w.Gm().GoPlayDuel(); }, "Tes"},
      {"rumble before the tutorial", 0, -1, [](MatchWorld& w) { w.Gm().GoPlayRumble(); }, "1_Tutorial"},
      {"rumble after it", 1, -1, [](MatchWorld& w) { w.Gm().GoPlayRumble(); }, "Beta"},
      {"shop", -1, -1, [](MatchWorld& w) { w.Gm().GoShop(); }, "purchase"},
      {"fight", -1, -1, [](MatchWorld& w) { w.Gm().GoFight(); }, "Tes"},
      {"restart", -1, -1, [](MatchWorld& w) { w.Gm().ClickRestart(); }, "Tes"},
      {"home", -1, -1, [](MatchWorld& w) { w.Ui().GoHome(); }, "Tes"},
      {"retry", -1, -1, [](MatchWorld& w) { w.Ui().Retry(); }, "Menu"},
      {"next, nothing stored, levelMax 0", -1, -1,
       [](MatchWorld& w) {
         // Changed after loading, since the scene brings its own levelMax of 3.
         w.Gm().levelMax = 0;
         w.Ui().Next();
       },
       "Menu"},
      {"next after stored level 1", -1, 1, [](MatchWorld& w) { w.Ui().Next(); }, "Tes"},
      {"next past levelMax", -1, 5, [](MatchWorld& w) { w.Ui().Next(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchWorld w;
    // Written between the constructor, which starts with an empty store, and Load, so a route sees
    // only the values of its own row.
    if (c.tutorialDone >= 0) Prefs().SetInt("TutorialDone", c.tutorialDone);
    if (c.currentLevel >= 0) Prefs().SetInt("currentLevel", c.currentLevel);
    w.Load();
    w.Frame();
    c.act(w);
    // The act only requests the scene; this frame makes it the active one.
    w.Frame();
    if (c.scene) {
      EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
    } else {
      // A random build position in 1..levelMax (3 in the scene).
      EXPECT_GE(SceneManager::ActiveSceneIndex(), 1);
      EXPECT_LE(SceneManager::ActiveSceneIndex(), 3);
    }
  }
  // The fight route also passes the tutorial, on disk.
  MatchWorld w;
  w.Load();
  w.Frame();
  w.Gm().GoFight();
  // The store was empty when this world was built, so a 1 found in the file can only come from
  // GoFight, and it must be there without any later save.
  PreferenceStore onDisk;
  ASSERT_TRUE(onDisk.Open(w.PrefsFile()));
  EXPECT_EQ(onDisk.GetInt("TutorialDone"), 1);
}

}  // namespace
}  // namespace rf::test
