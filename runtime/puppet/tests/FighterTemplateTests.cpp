// The duel fighter templates of the content, as the match spawns them: each is wired the way
// the fighter's controller, the match manager and hit resolution expect, and stands on the
// ground in its guard for seconds without drifting, jittering or blowing up. Also the shop's
// cards that point at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "data/DataTypes.h"
#include "data/ItemCard.h"
#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "duel/CustomAnimation.h"
#include "duel/DuelTypes.h"
#include "duel/EnemyControl.h"
#include "duel/MusclesControl.h"
#include "duel/TargetHit.h"
#include "duel/TouchControl.h"
#include "match/MatchTypes.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConfigurableJoint.h"
#include "runtime/physics/Physics.h"
#include "runtime/puppet/BodyAnchor.h"
#include "runtime/puppet/tests/PuppetWorld.h"
#include "runtime/tween/TweenSystem.h"
#include "runtime/ui/UiTypes.h"
#include "services/ServiceTypes.h"

namespace rf::test {
namespace {

// DuelStage hands this to PuppetWorld as a function. The puppet module's own types are not in the
// list.
void RegisterGame() {
  RegisterAudioTypes();
  RegisterUiTypes();
  RegisterDataTypes();
  RegisterServiceTypes();
  RegisterMatchTypes();
  RegisterDuelTypes();
}

// The world of a duel without its scene: the services the fighters' components reach for.
struct DuelStage : PuppetWorld {
  DuelStage() : PuppetWorld(RegisterGame) {
    InstallInput(engine, "");
    InstallAudio(engine);
    engine.AddSystem(std::make_unique<TweenSystem>());
  }
};

// The templates in the content's folder, by asset path ("Fighters/Brenno").
std::vector<std::string> FighterTemplates() {
  // GoogleTest calls this while it registers the parameterised tests, before a test body has made
  // a DuelStage, so it reads the folder itself instead of asking Content::Current(). A missing
  // folder makes directory_iterator throw.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(RAGFIGHT_CONTENT) / "Fighters"))
    if (e.path().extension() == ".json") out.push_back("Fighters/" + e.path().stem().string());
  // Directory iteration has no specified order; sorting keeps the order of the test parameters the
  // same on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

// The EnemyControl component alone decides the side; neither the template's name nor its tags are
// consulted.
bool IsEnemy(const Object& fighter) { return fighter.GetComponent<EnemyControl>() != nullptr; }

TEST(FighterTemplates, EveryFighterIsWiredAsTheDuelExpects) {
  DuelStage w;
  const auto names = Content::Current().List("Fighters", ".json");
  // Keeps the loop below from passing on an empty or half-filled folder. Six is the sum of the
  // minimums checked at the end, four players and two enemies.
  ASSERT_GE(names.size(), 6u);
  int players = 0, enemies = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Object& f = w.Spawn(name.c_str());
    const bool enemy = IsEnemy(f);
    (enemy ? enemies : players)++;
    // A fighter's own parts carry its side, while its hit receivers name the other: on an enemy
    // the hands are tagged "Enemy" and the receivers expect "Player".
    const std::string side = enemy ? "Enemy" : "Player", other = enemy ? "Player" : "Enemy";

    ActorControl* control = f.GetComponent<ActorControl>();
    // ASSERT guards what is dereferenced further down and ends the whole test, so later templates
    // go unchecked; EXPECT notes a failure and carries on.
    ASSERT_TRUE(control);
    ASSERT_TRUE(f.GetComponent<TouchControl>());
    EXPECT_EQ(f.GetComponent<TouchControl>()->enabled(), !enemy) << "enemies take no gestures";
    ASSERT_TRUE(f.GetComponent<MusclesControl>());

    // The order of the children is part of the contract: 0 is the animated body, 1 the marionette,
    // 2 the anchor. Other tests here reach them by index.
    Object* animated = f.GetChild(0);
    ASSERT_EQ(animated->name, "Animated");
    EXPECT_TRUE(animated->GetComponent<Animator>());
    EXPECT_TRUE(animated->GetComponent<CustomAnimation>());
    EXPECT_TRUE(animated->GetComponent<BoxCollider>());
    Rigidbody* body = animated->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    // With depth and all turning frozen, physics can move the body along x and y at most, and it
    // cannot tip over.
    EXPECT_TRUE(body->freezePositionZ && body->freezeRotationX && body->freezeRotationY && body->freezeRotationZ);
    EXPECT_EQ(control->rbody.Get(), body);
    EXPECT_EQ(control->_animatedAnimator.Get(), animated->GetComponent<Animator>());

    ASSERT_EQ(f.GetChild(1)->name, "Marionette");
    PuppetController* puppet = f.GetChild(1)->GetComponent<PuppetController>();
    ASSERT_TRUE(puppet);
    EXPECT_EQ(control->marionette.Get(), puppet);
    EXPECT_EQ(puppet->targetRoot.Get(), animated);
    EXPECT_EQ(puppet->TargetRootBody(), body);
    ASSERT_EQ(puppet->muscles.size(), 15u);
    std::set<HumanBone> bones;
    for (const Muscle& m : puppet->muscles) {
      ASSERT_TRUE(m.part && m.target);
      EXPECT_EQ(m.part->name, m.target->name);
      EXPECT_TRUE(m.part->GetComponent<Rigidbody>() && m.part->GetComponent<Collider>() &&
                  m.part->GetComponent<ConfigurableJoint>());
      EXPECT_EQ(m.part->tag, side);
      bones.insert(m.bone);
    }
    // The set drops duplicates, so two muscles sharing one bone would leave 14 entries for 15
    // muscles.
    EXPECT_EQ(bones.size(), 15u) << "a humanoid bone for every muscle";
    for (HumanBone b : {HumanBone::Hips, HumanBone::Head, HumanBone::LeftHand, HumanBone::RightHand})
      EXPECT_GE(puppet->GetMuscleIndex(b), 0);

    // The striking limbs, as paths from the fighter's root. The tagger must equal the fighter's
    // own side, the value the opponent's receivers hold in _tag.
    for (const char* limb : {"Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L", "Marionette/Torso/Chest/Arm.R/Forearm.R/Hand.R",
                             "Marionette/Torso/Thigh.L/Calve.L/Foot.L", "Marionette/Torso/Thigh.R/Calve.R/Foot.R"}) {
      Object* o = f.FindChild(limb);
      ASSERT_TRUE(o) << limb;
      ASSERT_TRUE(o->GetComponent<AttackingBody>()) << limb;
      EXPECT_EQ(o->GetComponent<AttackingBody>()->tagger, side);
      EXPECT_EQ(o->tag, side);
    }
    int receivers = 0;
    for (TargetHit* t : f.GetComponentsInChildren<TargetHit>()) {
      ++receivers;
      EXPECT_EQ(t->_tag, other);
    }
    EXPECT_GE(receivers, 3) << "the body takes strikes";
    // The count above could be met by other parts, so the chest is asked for by its path.
    ASSERT_TRUE(f.FindChild("Marionette/Torso/Chest")->GetComponent<TargetHit>());

    Object* anchor = f.GetChild(2);
    ASSERT_EQ(anchor->name, "Anchor");
    ASSERT_TRUE(anchor->GetComponent<Collider>()) << "the collider the match makes ignore its barrier";
    EXPECT_TRUE(anchor->GetComponent<Collider>()->isTrigger);
    ASSERT_TRUE(anchor->GetComponent<BodyAnchor>());
    EXPECT_EQ(anchor->GetComponent<BodyAnchor>()->target.Get(), animated);
    // All templates share one world; the fighter is destroyed and the world stepped briefly before
    // the next one spawns.
    Object::Destroy(&f);
    w.Run(0.05);
  }
  EXPECT_GE(players, 4);
  EXPECT_GE(enemies, 2);
}

// The parameter is a template's asset path. The fixture holds no state, as the test builds its own
// DuelStage.
class EachFighter : public ::testing::TestWithParam<std::string> {};

TEST_P(EachFighter, StandsInItsGuardForFiveSeconds) {
  DuelStage w;
  Object& f = w.Spawn(GetParam().c_str(), {0, 0, 0}, 90);
  const bool enemy = IsEnemy(f);
  // Turned before the first step, so the puppet does not have to follow a sudden half turn.
  if (enemy) f.transform().SetRotation(EulerDegrees({0, -90, 0}));
  PuppetController& p = PuppetOf(f);
  Object* animated = f.GetChild(0);
  // Four seconds to settle, unmeasured; the readings come from the fifth.
  w.Run(4);
  float worst = 0, fastest = 0;
  // Both corners start at the current position and grow per axis, so their distance is the
  // diagonal of the box the body moved in. Swaying 6 mm in x and 8 mm in y gives 10 mm, which
  // reaches the limit even if the body ends where it began.
  Vec3 lowest = animated->transform().Position(), highest = lowest;
  w.Run(1, [&] {
    worst = std::max(worst, TrackingError(p));
    fastest = std::max(fastest, MaxPartSpeed(p));
    lowest = glm::min(lowest, animated->transform().Position());
    highest = glm::max(highest, animated->transform().Position());
  });
  // Needed beside the limits: std::max(worst, NaN) returns worst, so a NaN reading would leave the
  // maxima untouched.
  EXPECT_TRUE(AllFinite(p));
  EXPECT_LT(worst, 0.03f) << "in its animated pose";
  EXPECT_LT(fastest, 0.5f) << "no part twitching";
  EXPECT_LT(glm::distance(lowest, highest), 0.01f) << "the body stands still";
  EXPECT_NEAR(animated->transform().Position().y, 0, 0.03f) << "on the ground";
  EXPECT_LT(glm::distance(f.GetChild(2)->transform().Position(), animated->transform().Position()), 1e-3f)
      << "the anchor at its feet";
}

INSTANTIATE_TEST_SUITE_P(Content, EachFighter, ::testing::ValuesIn(FighterTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may not contain a slash, so the folder is cut off:
                           // "Fighters/Brenno" becomes "Brenno". What remains must be letters,
                           // digits or underscores, which binds the template's file name too.
                           std::string n = info.param.substr(info.param.find('/') + 1);
                           return n;
                         });

TEST(FighterTemplates, TwoFightersFaceOffWithoutPushingThroughEachOther) {
  DuelStage w;
  Object& player = w.Spawn("Fighters/Brenno", {0, 0, 0}, 90);
  Object& enemy = w.Spawn("Fighters/Brute", {0.9f, 0, 0}, -90);
  w.Run(3);
  float fastest = 0;
  w.Run(2, [&] { fastest = std::max({fastest, MaxPartSpeed(PuppetOf(player)), MaxPartSpeed(PuppetOf(enemy))}); });
  EXPECT_LT(fastest, 0.6f);
  EXPECT_LT(TrackingError(PuppetOf(player)), 0.03f);
  EXPECT_LT(TrackingError(PuppetOf(enemy)), 0.03f);
  // The difference is signed: it starts at 0.9, may shrink to just above 0.5, and turns negative
  // if the two swap sides.
  EXPECT_GT(enemy.GetChild(0)->transform().Position().x - player.GetChild(0)->transform().Position().x, 0.5f);
}

TEST(FighterTemplates, AnEnemySizedAsItSpawnsStandsAtItsSize) {
  // As the ladder spawns an enemy: turned, its anchor's collider told to ignore the barrier
  // (which puts the new colliders into the simulation), then scaled by its level's record.
  DuelStage w;
  Object& f = w.Spawn("Fighters/Brute", {2, 0.05f, 0}, 0);
  f.transform().SetRotation(EulerDegrees({0, -90, 0}));
  Object* barrier = Object::Create("Barrier");
  barrier->transform().SetPosition({-3, 1, 0});
  auto* wall = barrier->AddComponent<BoxCollider>();
  Physics::IgnoreCollision(*f.GetChild(2)->GetComponent<Collider>(), *wall);
  // Set after creation but before the world first runs, so the puppet has to refit joints and
  // bodies made at the old size.
  f.transform().localScale = Vec3(1.3f);
  w.Run(4);
  PuppetController& p = PuppetOf(f);
  float worst = 0, fastest = 0;
  w.Run(1, [&] {
    worst = std::max(worst, TrackingError(p));
    fastest = std::max(fastest, MaxPartSpeed(p));
  });
  EXPECT_TRUE(AllFinite(p));
  // The limit is the same 3 cm as at normal size, not stretched by 1.3.
  EXPECT_LT(worst, 0.03f) << "the ragdoll grew with its animated body";
  EXPECT_LT(fastest, 0.5f);
  EXPECT_NEAR(f.GetChild(0)->transform().Position().y, 0, 0.03f) << "its grown body stands on the ground";
}

TEST(FighterTemplates, TheShopsCardsPointAtFighters) {
  DuelStage w;
  auto cards = Content::Current().LoadAll<ItemCard>("Item");
  ASSERT_GE(cards.size(), 4u);
  for (const auto& card : cards) {
    SCOPED_TRACE(card->assetName);
    ASSERT_TRUE(card->model);
    EXPECT_FALSE(card->item_name.empty());
    // Asked of the card's prototype, so no fighter has to be spawned.
    EXPECT_FALSE(card->model->Prototype().GetComponent<EnemyControl>()) << "the shop sells players";
  }
  // Both paths must load a card with the same name and a cost of zero.
  for (const char* path : {"Item/Brenno", "Item/0_Brenno"}) {
    auto card = Content::Current().Load<ItemCard>(path);
    ASSERT_TRUE(card) << path;
    EXPECT_EQ(card->item_name, "Brenno");
    EXPECT_EQ(card->item_cost, 0);
  }
}

}  // namespace
}  // namespace rf::test
