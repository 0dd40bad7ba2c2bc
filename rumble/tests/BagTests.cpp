// The punching bag on the real physics: its health, bar and regeneration, its end, its hit
// zone's sound spacing, and the blows of a striking hand on it and on other damage tags.
#include <gtest/gtest.h>

#include "ragdoll/Effector.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "rumble/Samsak.h"
#include "rumble/SamsakHit.h"
#include "rumble/tests/RumbleWorld.h"
#include "services/AudioManager.h"

namespace rf::test {
namespace {

// The bag hung in a world with the sound service.
struct BagWorld {
  BagWorld() {
    audio = w.Spawn("records/Audio/AudioManager", {0, 0, 0});
    audio->AddComponent<AudioSource>();
    audio->AddComponent<AudioSource>();
    Object* ground = Object::Create("Ground");
    ground->AddComponent<PlaneCollider>();
    bag = w.Spawn("Props/Bag", {0, 1.2f, 0});
    samsak = bag->GetComponent<Samsak>();
    hit = bag->FindChild("HitZone")->GetComponent<SamsakHit>();
  }
  RumbleWorld w;
  Object* audio = nullptr;
  Object* bag = nullptr;
  Samsak* samsak = nullptr;
  SamsakHit* hit = nullptr;
};

TEST(Samsak, HangsItsBarFullRegeneratesAndCutsBackToTheMaximum) {
  BagWorld b;
  b.samsak->HP = 260;  // authored above the maximum
  b.w.Frames(1);
  Object* bar = b.samsak->HealthBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parent(), b.bag);
  EXPECT_EQ(bar->GetComponent<RectTransform>()->AnchoredPosition3D(), Samsak::kBarPlace);
  const Slider* s = bar->GetComponent<Slider>();
  EXPECT_EQ(s->MaxValue(), 200);
  EXPECT_EQ(b.samsak->HP, 200);  // cut back on its first frame
  b.samsak->SubstractHealth(30);
  b.samsak->SubstractHealth(30);
  b.samsak->AddHealth(10);
  EXPECT_EQ(b.samsak->HP, 150);
  b.w.Frames(60);  // 5 % of 200: 10 a second
  EXPECT_NEAR(b.samsak->HP, 160, 1e-3f);
  EXPECT_NEAR(s->Value(), b.samsak->HP, 1e-3f);
}

TEST(Samsak, BreaksTheFrameAfterItsHealthReachesZero) {
  struct Case {
    const char* name;
    float hp;
    bool breaks;
  } cases[] = {{"exactly 0", 0, true}, {"below 0", -40, true}, {"a thousandth left", 0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagWorld b;
    b.w.Frames(2);
    Ref<Object> bag = b.bag;
    b.samsak->HP = c.hp;
    b.w.Frames(1);
    EXPECT_EQ(bag.Get() == nullptr, c.breaks);
    EXPECT_EQ(b.w.trace.OfType("samsakBroken").size(), c.breaks ? 1u : 0u);
    if (!c.breaks) {
      EXPECT_GT(b.samsak->HP, 0.001f);
    }
  }
}

TEST(SamsakHit, PlaysOncePerTenthOfASecondForPlayerEntriesOnly) {
  BagWorld b;
  Object* fist = Object::Create("Fist");
  fist->tag = "Player";
  auto* fistBall = fist->AddComponent<SphereCollider>();
  Object* other = Object::Create("Other");
  other->tag = "Enemy";
  auto* otherBall = other->AddComponent<SphereCollider>();
  struct Entry {
    double at;  // game seconds after creation
    Collider* who;
    bool sounds;
  } entries[] = {
      {0.05, fistBall, false},   // still within the first 0.1 s
      {0.20, fistBall, true},
      {0.25, fistBall, false},   // 0.05 s after the last sound
      {0.30, otherBall, false},  // another tag: nothing, and the counter runs on
      {0.35, fistBall, true},    // 0.15 s after the last sound
  };
  size_t sounds = 0;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.at);
    b.w.RunFor(e.at - Time::TimeSinceStart());
    b.hit->OnTriggerEnter(*e.who);
    sounds += e.sounds;
    EXPECT_EQ(b.w.Sounds("samsak"), sounds);
  }
}

// A lone armed fist driven into things by the physics, as a striking hand meets them.
struct Fist {
  explicit Fist(RumbleWorld& w, Vec3 at) {
    root = Object::Create("Striker");
    Object* ball = Object::Create("Fist", root);
    ball->tag = "Player";
    body = ball->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(2);
    ball->AddComponent<SphereCollider>()->radius = 0.06f;
    ball->transform().localPosition = at;
    w.Frames(10);  // past the fresh hand's pause
    hand = ball->AddComponent<Effector>();
    w.Frames(10);
  }
  void Throw(Vec3 velocity) {
    hand->attacking = true;
    body->SetVelocity(velocity);
  }
  Object* root;
  Rigidbody* body;
  Effector* hand = nullptr;
};

TEST(Samsak, AnArmedBlowCostsThirtySoundsAndSwingsTheBag) {
  BagWorld b;
  b.w.Frames(1);
  const Vec3 rest = b.bag->transform().Position();
  Fist fist(b.w, {-0.6f, 1.2f, 0});
  const size_t before = b.w.Sounds("samsak");
  fist.Throw({3, 0, 0});
  for (int i = 0; i < 20 && fist.hand->attacking; ++i) b.w.Frames(1);
  EXPECT_FALSE(fist.hand->attacking);
  EXPECT_NEAR(b.samsak->HP, 170, 0.2f);  // within the frame's regeneration
  EXPECT_GE(b.w.Sounds("samsak") - before, 1u);
  b.w.Frames(20);
  // Hung from its top, it swings away and stays hanging.
  const Vec3 now = b.bag->transform().Position();
  EXPECT_GT(now.x - rest.x, 0.01f);
  EXPECT_NEAR(glm::length(now - Vec3{0, 2.0f, 0}), 0.8f, 0.02f);
}

// What other damage-tagged objects do under the same blow.
TEST(Effector, DamageTagsSoundByKindAndHurtOnlyWhatHasHealth) {
  struct Case {
    const char* name;
    const char* tag;
    bool withBag;      // the struck root is a bag (it has health)
    const char* sound;
    size_t lines;
  } cases[] = {
      {"a chest with health", "Chest", true, "hit", 0},
      {"a bag tag without health", "Samsak", false, "samsak", 1},
      {"a chest without health", "Chest", false, "hit", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagWorld b;
    Object* target = Object::Create("Target");
    target->tag = c.tag;
    target->transform().localPosition = {0, 1.2f, 3};
    auto* r = target->AddComponent<Rigidbody>();
    r->SetUseGravity(false);
    target->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    Samsak* health = nullptr;
    if (c.withBag) {
      health = target->AddComponent<Samsak>();
      health->HP = health->maxHP = 100;
    }
    Fist fist(b.w, {-0.6f, 1.2f, 3});
    LogCapture log;
    const size_t before = b.w.Sounds(c.sound);
    fist.Throw({3, 0, 0});
    b.w.Frames(20);
    EXPECT_FALSE(fist.hand->attacking);
    EXPECT_EQ(b.w.Sounds(c.sound) - before, 1u);
    EXPECT_EQ(log.Lines().size(), c.lines);
    if (c.lines) {
      EXPECT_EQ(log.Count("has no health"), 1u);
    }
    if (health) {
      EXPECT_EQ(health->HP, 70);
    }
  }
}

TEST(Samsak, ABrokenBagIsGoneWithItsZoneAndMakesNoMoreSound) {
  BagWorld b;
  b.w.Frames(1);
  Ref<Object> zone = &b.hit->object();
  b.samsak->SubstractHealth(500);
  b.w.Frames(1);
  ASSERT_EQ(zone.Get(), nullptr);
  Fist fist(b.w, {-0.6f, 1.2f, 0});
  const size_t before = b.w.Sounds("samsak");
  fist.Throw({3, 0, 0});
  b.w.Frames(30);
  EXPECT_EQ(b.w.Sounds("samsak"), before);
  EXPECT_TRUE(fist.hand->attacking);  // nothing there to land on
}

}  // namespace
}  // namespace rf::test
