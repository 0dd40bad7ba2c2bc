// The rumble fighters' floating bars: made from the "healthBar" template above the head, and
// the regeneration of health and stamina that only they run.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "rumble/Entity.h"
#include "rumble/tests/RumbleWorld.h"

namespace rf::test {
namespace {

TEST(Entity, HangsBothBarsUnderTheHolderFullAtTheBodysMaxima) {
  RumbleWorld w;
  Object* f = w.Spawn("Fighters/Grunt", {0, 0, 0});
  ASSERT_NE(f, nullptr);
  auto* body = f->GetComponent<RagdollSystem>();
  body->HP = 40;  // the bars start full whatever the body holds
  w.Frames(1);
  const Entity* e = f->GetComponent<Entity>();
  Object* bar = e->HealthBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parent(), f->FindChild("Player"));
  EXPECT_EQ(bar->GetComponent<RectTransform>()->AnchoredPosition3D(), Entity::kBarPlace);
  // Held above the head: the holder turns its z up.
  EXPECT_NEAR(bar->transform().Position().y, 1.7f, 1e-4f);
  const Slider* hp = bar->GetComponent<Slider>();
  EXPECT_EQ(hp->MinValue(), 0);
  EXPECT_EQ(hp->MaxValue(), body->maxHP);
  ASSERT_EQ(e->StaminaBar(), bar->GetChild(2));
  const Slider* st = e->StaminaBar()->GetComponent<Slider>();
  EXPECT_EQ(st->MaxValue(), body->maxStamina);
  // The first frame's update already shows the real values.
  EXPECT_NEAR(hp->Value(), body->HP, 1e-4f);
  EXPECT_NEAR(st->Value(), body->stamina, 1e-4f);
}

TEST(Entity, RegeneratesByPercentOfTheMaximumAndCutsAnExcessBackNextFrame) {
  struct Case {
    const char* name;
    float start, recovery, after1s;
  } cases[] = {
      {"half health at 10 %", 50, 10, 60},
      {"at the maximum", 100, 10, 100},
      {"above it after a heal", 150, 10, 100},
      {"dead bodies too", -20, 10, -10},
      {"near the top: one frame's excess, then the maximum", 99.9f, 10, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RumbleWorld w;
    Object* f = w.Spawn("Fighters/Grunt", {0, 0, 0});
    auto* body = f->GetComponent<RagdollSystem>();
    body->maxHP = 100;
    body->HPRecovery = c.recovery;
    body->maxStamina = 40;
    body->staminaRecovery = 25;  // 10 a second
    w.Frames(1);
    body->HP = c.start;
    body->stamina = 5;
    w.Frames(60);
    EXPECT_NEAR(body->HP, c.after1s, 1e-3f);
    EXPECT_NEAR(body->stamina, 15, 1e-3f);
    EXPECT_NEAR(f->GetComponent<Entity>()->HealthBar()->GetComponent<Slider>()->Value(),
                std::clamp(body->HP, 0.0f, 100.0f), 1e-3f);
  }
}

// Bars authored without their holder, or stamina without health: told once, and what can
// still run runs.
TEST(Entity, FaultsAreToldOnceAndRegenerationGoesOn) {
  struct Case {
    const char* name;
    bool health, stamina, holder;
    const char* line;  // null: nothing to tell
    bool bar;
  } cases[] = {
      {"no holder", true, true, false, "no child \"Player\" to hold the health bar", true},
      {"stamina without health", false, true, true, "a stamina bar needs the health bar", false},
      {"neither", false, false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RumbleWorld w;
    LogCapture log;
    Object* f = w.Spawn("Fighters/TestRagdoll", {0, 0, 0});
    if (c.holder) Object::Create("Player", f);
    auto* e = f->AddComponent<Entity>();
    e->health = c.health;
    e->stamina = c.stamina;
    auto* body = f->GetComponent<RagdollSystem>();
    body->HP = 50;
    body->stamina = 10;
    w.Frames(60);
    EXPECT_EQ(log.Lines().size(), c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_EQ(log.Count(c.line), 1u);
    }
    EXPECT_EQ(e->HealthBar() != nullptr, c.bar);
    if (c.bar) {
      EXPECT_EQ(e->HealthBar()->parent(), f);
    }
    // TestRagdoll: 2 % of 100 health and 10 % of 40 stamina a second.
    EXPECT_NEAR(body->HP, c.health ? 52 : 50, 1e-3f);
    EXPECT_NEAR(body->stamina, c.stamina ? 14 : 10, 1e-3f);
  }
}

}  // namespace
}  // namespace rf::test
