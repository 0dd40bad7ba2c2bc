#include "rumble/RumbleBrawler.h"

#include <algorithm>
#include <cmath>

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
      .Field("flankAngle", &RumbleBrawler::flankAngle, Range{.min = 0, .max = 180})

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
  // Its set-up turns the carrier toward whom it fights, as the player's turns toward its enemy;
  // the brawler's own punches take the place of the set-up's plain auto punch.
  if (ActorSetup* setup = object().GetComponent<ActorSetup>()) {
    setup->target = target;
    setup->autoPunch = false;
  }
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

Vec3 RumbleBrawler::Post() const {
  const Vec3 at = target->transform().Position();
  Vec3 away = transform().Position() - at;
  away.y = 0;
  if (glm::length(away) < 1e-4f) away = {0, 0, 1};
  away = glm::normalize(away);
  // A target that faces someone else is taken from its side, past the guard before its face.
  const ActorSetup* theirs = target->GetComponent<ActorSetup>();
  const bool facesMe = !theirs || theirs->target.Get() == &object();
  Vec3 ahead = target->transform().Forward();
  ahead.y = 0;
  if (!facesMe && flankAngle > 0 && glm::length(ahead) > 1e-4f) {
    ahead = glm::normalize(ahead);
    // Round to the side it already stands on.
    const float side = ahead.z * away.x - ahead.x * away.z >= 0 ? 1.0f : -1.0f;
    const float a = glm::radians(flankAngle) * side;
    away = {ahead.x * std::cos(a) + ahead.z * std::sin(a), 0, -ahead.x * std::sin(a) + ahead.z * std::cos(a)};
  }
  return at + away * reach;
}

Vec3 RumbleBrawler::Waypoint(Vec3 post) const {
  const Vec3 at = target->transform().Position();
  Vec3 from = transform().Position() - at;
  Vec3 want = post - at;
  from.y = want.y = 0;
  if (glm::length(from) < 1e-4f || glm::length(want) < 1e-4f) return post;
  from = glm::normalize(from);
  want = glm::normalize(want);
  const float step = glm::radians(kRoundStep);
  if (glm::dot(from, want) >= std::cos(step)) return post;
  // One step round, whichever way is nearer the post.
  const float c = std::cos(step), s = std::sin(step);
  const Vec3 one{from.x * c + from.z * s, 0, -from.x * s + from.z * c};
  const Vec3 other{from.x * c - from.z * s, 0, from.x * s + from.z * c};
  const Vec3 round = glm::dot(one, want) > glm::dot(other, want) ? one : other;
  return at + round * reach + Vec3{0, post.y - at.y, 0};
}

void RumbleBrawler::OnFixedStep() {
  Rigidbody* rb = carrier.Get();
  if (!rb || !Fighting()) return;
  // Hold its post at its reach: close in from farther, give ground when its punches' push
  // brings it nearer (a fist that lands early meets the guard or the chest, not the head).
  const Vec3 post = Post();
  Vec3 to = post - transform().Position();
  to.y = 0;
  inPlace = glm::length(to) <= kPlaceBand;
  // Far round from its post it walks round the target at its reach, not straight across: the
  // straight line runs into the target's guard and the two bodies lock together there.
  to = Waypoint(post) - transform().Position();
  to.y = 0;
  const float off = glm::length(to);
  // Off its post, what its punches' pushes left of its carrier's speed dies away, so it walks
  // back instead of drifting on; at its post the pushes carry its punches in.
  if (!inPlace) {
    const Vec3 v = rb->velocity();
    rb->SetVelocity({v.x * kSettle, v.y, v.z * kSettle});
  }
  // Moved every step, as the stick moves the player's carrier, so it stands when it arrives.
  const float pace = off <= kSteadyBand ? 0 : std::min(1.0f, off / (walkSpeed * Time::FixedDeltaTime()));
  const Vec3 step = pace > 0 ? to / off * pace * walkSpeed * Time::FixedDeltaTime() : Vec3{0, 0, 0};
  rb->MovePosition(transform().Position() + step);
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
  // An accurate punch waits for its reach; a wild one goes now, from wherever it stands. Held
  // closer in than its post (in a clinch, its way back barred) it is within reach already.
  const float apart = glm::length(ToTarget());
  if (waitForReach && (apart > reach * 1.1f || (!inPlace && apart > reach - kPlaceBand))) return;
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
