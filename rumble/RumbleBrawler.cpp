#include "rumble/RumbleBrawler.h"

#include <algorithm>

#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Rigidbody.h"
#include "rumble/ActorSetup.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"

namespace rf {

void RumbleBrawler::Describe(TypeBuilder<RumbleBrawler>& t) {
  const Range positive{.min = 0, .aboveMin = true};
  const Range share{.min = 0, .max = 1};
  t.Field("target", &RumbleBrawler::target)
      .Field("walkSpeed", &RumbleBrawler::walkSpeed, Range{.min = 0, .max = 20})
      .Field("reach", &RumbleBrawler::reach, Range{.min = 0, .max = 10})
      .Field("punchInterval", &RumbleBrawler::punchInterval, positive)
      .Field("windUp", &RumbleBrawler::windUp, Range{.min = 0, .max = 10})
      .Field("strongChance", &RumbleBrawler::strongChance, share)
      .Field("accuracy", &RumbleBrawler::accuracy, share)
      .Field("pacePerLevel", &RumbleBrawler::pacePerLevel, Range{.min = 0, .max = 10})
      .Field("accuracyPerLevel", &RumbleBrawler::accuracyPerLevel, share);
}

float RumbleBrawler::IntervalAt(int level) const {
  return punchInterval / (1 + pacePerLevel * static_cast<float>(std::max(level, 0)));
}

float RumbleBrawler::AccuracyAt(int level) const {
  return std::min(1.0f, accuracy + accuracyPerLevel * static_cast<float>(std::max(level, 0)));
}

void RumbleBrawler::OnStart() {
  body = object().GetComponent<RagdollSystem>();
  carrier = object().GetComponent<Rigidbody>();
  if (!target)
    if (GameManagerNew* gm = GameManagerNew::gameManager) target = gm->player.gameObject;
  if (!body || !target) {
    Log(object().name + ": the brawler has " + (body ? "no one to fight" : "no ragdoll body") + "; it stands");
    return;
  }
  targetBody = target->GetComponent<RagdollSystem>();
  // Its set-up turns the carrier toward whom it fights, as the player's turns toward its enemy.
  if (ActorSetup* setup = object().GetComponent<ActorSetup>()) setup->target = target;
  const int level = LevelManagerNew::levelManager ? LevelManagerNew::levelManager->curLevel : 0;
  interval = IntervalAt(level);
  aim = AccuracyAt(level);
  // Copies spawned together do not all swing on the same frame.
  sincePunch = Random::Range(0.0f, interval);
  waitForReach = Random::Value() < aim;
}

bool RumbleBrawler::Fighting() const {
  const RagdollSystem* own = body.Get();
  if (!own || own->isDead || !target) return false;
  const RagdollSystem* other = targetBody.Get();
  return !other || !other->isDead;
}

Vec3 RumbleBrawler::ToTarget() const {
  Vec3 to = target->transform().Position() - transform().Position();
  to.y = 0;
  return to;
}

void RumbleBrawler::OnFixedStep() {
  Rigidbody* rb = carrier.Get();
  if (!rb || !Fighting()) return;
  const Vec3 to = ToTarget();
  const float d = glm::length(to);
  if (d < 1e-4f) return;
  // Close in to its reach, and give ground when pressed much closer than that.
  float pace = 0;
  if (d > reach)
    pace = std::min(1.0f, (d - reach) / (walkSpeed * Time::FixedDeltaTime()));
  else if (d < reach * 0.6f)
    pace = -0.5f;
  if (pace == 0) return;
  const Vec3 move = to / d * pace;
  rb->MovePosition(transform().Position() + move * walkSpeed * Time::FixedDeltaTime());
}

void RumbleBrawler::OnFrame() {
  if (!Fighting()) {
    wound = 0;
    return;
  }
  const float dt = Time::DeltaTime();
  RagdollSystem& own = *body;
  if (wound != 0) {
    woundFor += dt;
    if (woundFor < windUp) return;
    if (wound < 0)
      own.BigLeftPunch();
    else
      own.BigRightPunch();
    wound = 0;
    sincePunch = 0;
    waitForReach = Random::Value() < aim;
    return;
  }
  sincePunch += dt;
  if (sincePunch < interval) return;
  // An accurate punch waits for its reach; a wild one goes now, from wherever it stands.
  if (waitForReach && glm::length(ToTarget()) > reach * 1.1f) return;
  Throw();
}

void RumbleBrawler::Throw() {
  RagdollSystem& own = *body;
  const bool left = Random::Value() < 0.5f;
  if (Random::Value() < strongChance) {
    wound = left ? -1 : 1;
    woundFor = 0;
    if (left)
      own.WindLeft();
    else
      own.WindRight();
    return;
  }
  if (left)
    own.LeftPunch();
  else
    own.RightPunch();
  sincePunch = 0;
  waitForReach = Random::Value() < aim;
}

}  // namespace rf
