// The striking markers' contact sounds and the muscle control of a fighter's puppet.
#include "data/EnemyData.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Trace.h"
#include "runtime/tween/Tween.h"
#include "duel/tests/DuelWorld.h"

namespace rf::test {
namespace {

// Checks two parts of a fighter by driving them directly and reading what they leave behind. For
// the striking markers, a test hands a made-up contact to a marker and then looks for sound events
// in the trace, so no limb has to move or collide. For the muscle control, a test calls its
// methods and compares the puppet's pin weights as frames advance the tweens. Both rigs run one
// frame while they are built, because the components start there, and game time in the tests
// counts on from that frame.
struct SoundRig {
  SoundRig() {
    world.Audio();
    f = world.MakeFighter(false);
    marker = f.Marker(kHandL);
    auto collider = [](const char* name, const char* tag, int layer) {
      Object* o = Object::Create(name);
      o->tag = tag;
      o->layer = layer;
      return o->AddComponent<BoxCollider>();
    };
    bag = collider("Bag", "Samsak", 0);
    ground = collider("Floor", "Untagged", LayerFromName("Ground"));
    wall = collider("Wall", "Untagged", 0);
    foe = collider("Foe", "Enemy", 0);
    // Carries the tag that MakeFighter gave the player's markers as their tagger, which makes it a
    // part of the marker's own fighter.
    own = collider("Own", "Player", 0);
    world.Frames(1);
  }
  // Counts over the whole capture, so a later call includes the sounds of earlier steps.
  size_t Sounds(const char* category) const {
    size_t n = 0;
    for (const auto& e : trace.OfType("sound")) n += e["category"] == category;
    return n;
  }

  // Declared before the world, so it already captures while the world is built and outlives it.
  TraceCapture trace;
  DuelWorld world;
  Fighter f;
  AttackingBody* marker = nullptr;
  Collider *bag, *ground, *wall, *foe, *own;
};

TEST(AttackingBody, ANewMarkerIsSilentForItsFirstSecond) {
  SoundRig rig;
  // With the rig's first frame this is about 0.92 s, still inside the silent second; the 1.1 s
  // used by the other tests is past it.
  rig.world.RunFor(0.9);
  DuelWorld::Touch(*rig.marker, *rig.bag);
  DuelWorld::Touch(*rig.marker, *rig.foe);
  EXPECT_TRUE(rig.trace.OfType("sound").empty());
}

TEST(AttackingBody, ContactSounds) {
  struct Case {
    const char* name;
    Collider* SoundRig::*other;
    bool armed;
    const char* category;  // null: silent
  };
  const Case cases[] = {
      {"the bag, unarmed", &SoundRig::bag, false, "samsak"},
      {"the bag, armed", &SoundRig::bag, true, "samsak"},
      {"the other fighter", &SoundRig::foe, false, "block"},
      {"anything else", &SoundRig::wall, true, "block"},
      {"the ground", &SoundRig::ground, true, nullptr},
      {"its own fighter", &SoundRig::own, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case: a sound in one case would otherwise mute the marker for the next
    // and stay in the trace.
    SoundRig rig;
    rig.world.RunFor(1.1);
    rig.marker->active = c.armed;
    DuelWorld::Touch(*rig.marker, *(rig.*c.other));
    const auto sounds = rig.trace.OfType("sound");
    if (!c.category) {
      EXPECT_TRUE(sounds.empty());
      continue;
    }
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["category"], c.category);
    const double pitch = sounds[0]["pitch"].get<double>();
    EXPECT_GE(pitch, 1.0);
    EXPECT_LE(pitch, 1.29 + 1e-9) << "a random pitch raise";
    EXPECT_EQ(rig.marker->active, c.armed) << "sounds leave the marker alone";
  }
}

TEST(AttackingBody, AtMostOneSoundPerSecondPerLimb) {
  SoundRig rig;
  rig.world.RunFor(1.1);
  DuelWorld::Touch(*rig.marker, *rig.wall);
  rig.world.RunFor(0.5);
  // Another collider 0.5 s after the first sound is still muted, so the limit belongs to the
  // marker and not to what it touches.
  DuelWorld::Touch(*rig.marker, *rig.foe);
  DuelWorld::Touch(*rig.f.Marker(kHandR), *rig.foe);  // another limb has its own second
  EXPECT_EQ(rig.Sounds("block"), 2u);
  rig.world.RunFor(0.6);
  // This is 1.1 s after the first sound but only 0.6 s after the muted contact, so a muted contact
  // must not restart the wait.
  DuelWorld::Touch(*rig.marker, *rig.foe);
  EXPECT_EQ(rig.Sounds("block"), 3u);
}

// A beaten fighter's limbs lie on the floor and against the other fighter: no sound of theirs.
TEST(AttackingBody, ABeatenFightersLimbsAreSilent) {
  SoundRig rig;
  rig.world.RunFor(1.1);
  rig.f.puppet->state = PuppetState::Dead;
  for (Collider* other : {rig.foe, rig.wall, rig.bag}) DuelWorld::Touch(*rig.marker, *other);
  EXPECT_TRUE(rig.trace.OfType("sound").empty());
}

// ---- muscle control -------------------------------------------------------------------------
struct MuscleRig {
  MuscleRig() {
    f = world.MakeFighter(false);
    world.Frames(1);
  }
  // Reads the multiplier, which loosening and recovery change, not the authored pinWeight. The
  // bone must be one of kMuscleBones, since GetMuscleIndex returns -1 for others.
  float Pin(HumanBone b) const { return f.puppet->muscles[f.puppet->GetMuscleIndex(b)].pinWeightMlp; }
  float Authored(HumanBone b) const { return kAuthoredPins[f.puppet->GetMuscleIndex(b)]; }

  DuelWorld world;
  Fighter f;
};

TEST(MusclesControl, TheFirstFrameAppliesTheAuthoredWeights) {
  MuscleRig rig;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rig.f.puppet->muscles[i].pinWeight, kAuthoredPins[i]);

  // Live tuning: one application per `debug`, unless `continues`.
  auto s = std::const_pointer_cast<MuscleSetting>(rig.f.muscles->muscleSettings[0]);
  // The control shares this setting object, so the edit is visible to it at once, yet the puppet
  // keeps 0.9 until `debug` asks for an application.
  s->PinWeight = 0.3f;
  rig.world.Frames(1);
  EXPECT_EQ(rig.f.puppet->muscles[0].pinWeight, kAuthoredPins[0]);
  rig.f.muscles->debug = true;
  rig.world.Frames(1);
  EXPECT_EQ(rig.f.puppet->muscles[0].pinWeight, 0.3f);
  EXPECT_FALSE(rig.f.muscles->debug);
  rig.f.muscles->debug = true;
  rig.f.muscles->continues = true;
  rig.world.Frames(3);
  EXPECT_TRUE(rig.f.muscles->debug);
}

TEST(MusclesControl, LooseThenRecoverOverOneSecond) {
  MuscleRig rig;
  rig.f.muscles->Loose();
  EXPECT_EQ(rig.Pin(HumanBone::LeftHand), 0);
  EXPECT_EQ(rig.Pin(HumanBone::RightHand), 0);
  EXPECT_EQ(rig.Pin(HumanBone::Hips), 0);
  EXPECT_FLOAT_EQ(rig.Pin(HumanBone::Head), 0.05f);
  rig.f.muscles->Recover();
  // Ease-in: half way through, a quarter of the distance.
  rig.world.engine.RunFrames(5, 0.1);
  // The ease is quadratic: 0.5 × 0.5 = 0.25, so the hips reach 0.225 of 0.9. The head starts at
  // 0.05 and reaches 0.2375 of 0.8.
  EXPECT_NEAR(rig.Pin(HumanBone::Hips), 0.25f * rig.Authored(HumanBone::Hips), 1e-4f);
  EXPECT_NEAR(rig.Pin(HumanBone::Head), 0.05f + 0.25f * (rig.Authored(HumanBone::Head) - 0.05f), 1e-4f);
  rig.world.engine.RunFrames(5, 0.1);
  for (HumanBone b : kMuscleBones) EXPECT_FLOAT_EQ(rig.Pin(b), rig.Authored(b));
}

TEST(MusclesControl, ASecondFlinchDuringARecoveryStartsItAgain) {
  MuscleRig rig;
  rig.f.muscles->Loose();
  rig.f.muscles->Recover();
  rig.world.engine.RunFrames(6, 0.1);
  // At 0.6 s the ease gives 0.36 × 0.7, about 0.25, which shows that a recovery is really under
  // way before it is interrupted.
  ASSERT_GT(rig.Pin(HumanBone::LeftHand), 0.1f);
  // Loosened at once, whatever the running recovery had reached, and it stays loose.
  rig.f.muscles->Loose();
  EXPECT_EQ(rig.Pin(HumanBone::LeftHand), 0);
  rig.world.engine.RunFrames(3, 0.1);
  EXPECT_EQ(rig.Pin(HumanBone::LeftHand), 0) << "the old recovery does not pull it back";
  // The new recovery replaces any old one: a full second from where the muscle is.
  rig.f.muscles->Recover();
  rig.f.muscles->Recover();
  rig.world.engine.RunFrames(5, 0.1);
  // Two calls in a row give 0.175, the value of a single recovery at half time.
  EXPECT_NEAR(rig.Pin(HumanBone::LeftHand), 0.25f * rig.Authored(HumanBone::LeftHand), 1e-4f);
  rig.world.engine.RunFrames(5, 0.1);
  EXPECT_FLOAT_EQ(rig.Pin(HumanBone::LeftHand), rig.Authored(HumanBone::LeftHand));
}

TEST(MusclesControl, DeadStopsEveryTweenAndUnpinsAll) {
  MuscleRig rig;
  rig.f.muscles->Loose();
  rig.f.muscles->Recover();
  bool other = false;
  // A tween unrelated to the muscles, due 0.2 s after the call of Dead, shows that Dead stops
  // tweens beyond its own.
  Tween::Delay(0.5f, [&] { other = true; });
  rig.world.engine.RunFrames(3, 0.1);
  rig.f.muscles->Dead();
  for (const Muscle& m : rig.f.puppet->muscles) EXPECT_EQ(m.pinWeightMlp, 0);
  // Two seconds outlast both the delay and the recovery, so anything still running would show.
  rig.world.engine.RunFrames(20, 0.1);
  for (const Muscle& m : rig.f.puppet->muscles) EXPECT_EQ(m.pinWeightMlp, 0);
  EXPECT_FALSE(other);
  EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST(MusclesControl, DeadWhileAnEnemyLimbTimerRunsLeavesTheLimbArmed) {
  DuelWorld world;
  auto duel = world.MakeDuel();
  EnemyData rung;
  rung.maxSTM = 5;
  rung.attackCD = 5;
  rung.attackRate = 0.05f;
  // With a single skill the enemy has no other move to choose, and the wait below depends on that
  // move arming the right hand.
  rung.skills = {Content::Current().Load<SkillData>("Moves/Jab")};
  duel.enemy.enemy->CalibrateEnemy(rung);
  AttackingBody* hand = duel.enemy.Marker(kHandR);
  while (!hand->active) world.Frames(1);
  // Set before the long run, since another move could change which limbs are armed and hide the
  // result.
  duel.enemy.enemy->isDead = true;  // no further moves
  duel.enemy.muscles->Dead();
  world.RunFor(1.5);
  // Dead also stopped the timer that would have disarmed the hand, so it is still armed after 1.5
  // s.
  EXPECT_TRUE(hand->active);
}

}  // namespace
}  // namespace rf::test
