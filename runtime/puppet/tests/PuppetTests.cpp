// The puppet ragdoll on the default character's real ragdoll, in real physics: following the
// animated body, falling when unpinned and weak, going limp when dead, flinching when its
// pins are cut, and showing a blend of the two poses.
#include <gtest/gtest.h>

#include "runtime/physics/Collider.h"
#include "runtime/puppet/BodyAnchor.h"
#include "runtime/puppet/tests/PuppetWorld.h"

namespace rf::test {
namespace {

void SetAllWeights(PuppetController& p, float muscle, float pin) {
  for (size_t i = 0; i < p.muscles.size(); ++i) p.SetMuscleWeights(static_cast<int>(i), muscle, pin, 1, 1);
}

Animator& AnimatorOf(Object& fighter) { return *fighter.GetChild(0)->GetComponent<Animator>(); }

TEST(Puppet, APinnedPuppetHoldsItsAnimatedPose) {
  // Standing in the rest pose: nothing moves, nothing drifts.
  PuppetWorld w;
  Object& rig = w.Spawn("PuppetTest/Rig", {1, 0, 0});
  AnimatorOf(rig).controller = nullptr;
  PuppetController& p = PuppetOf(rig);
  w.Run(1);
  float worst = 0, fastest = 0;
  w.Run(2, [&] {
    worst = std::max(worst, TrackingError(p));
    fastest = std::max(fastest, MaxPartSpeed(p));
  });
  EXPECT_LT(worst, 0.002f);
  EXPECT_LT(fastest, 0.01f);
}

TEST(Puppet, APinnedPuppetTracksItsSwayingBody) {
  // Arms swinging 80 degrees a second; one step a frame, so the pose is compared with the
  // animation at the simulation's own time.
  PuppetWorld w;
  w.frame = kStep;
  Object& rig = w.Spawn("PuppetTest/Rig");
  PuppetController& p = PuppetOf(rig);
  w.Run(2);
  float worst = 0, sum = 0;
  int frames = 0;
  w.Run(4, [&] {
    const float e = TrackingError(p);
    worst = std::max(worst, e);
    sum += e;
    ++frames;
  });
  EXPECT_LT(worst, 0.035f) << "every part within a few centimetres of its bone";
  EXPECT_LT(sum / frames, 0.02f);
  EXPECT_TRUE(AllFinite(p));
}

TEST(Puppet, UnpinnedAndWeakItFallsUnderGravity) {
  PuppetWorld w;
  Object& rig = w.Spawn("PuppetTest/Rig");
  PuppetController& p = PuppetOf(rig);
  w.Run(0.5);
  const float headBefore = PartPosition(p, HumanBone::Head).y;
  SetAllWeights(p, 0, 0);
  float fastest = 0;
  w.Run(1.5, [&] { fastest = std::max(fastest, MaxPartSpeed(p)); });
  // It topples out of its stance and the head comes down hard ...
  EXPECT_LT(PartPosition(p, HumanBone::Head).y, headBefore - 0.6f);
  EXPECT_GT(fastest, 2.0f);
  w.Run(1.5);
  // ... and it ends on the ground, while the animated body stands.
  EXPECT_LT(HighestPart(p), 0.45f);
  EXPECT_NEAR(rig.GetChild(0)->transform().Position().y, 0, 0.02f);
  EXPECT_TRUE(AllFinite(p));
}

TEST(Puppet, DeadItGoesLimpAndStaysDown) {
  PuppetWorld w;
  Object& rig = w.Spawn("PuppetTest/Rig");
  PuppetController& p = PuppetOf(rig);
  w.Run(1);
  // As a defeat leaves it: no muscle, no damper, dead. The authored weights stay.
  p.muscleSpring = 0;
  p.muscleDamper = 0;
  p.state = PuppetState::Dead;
  EXPECT_EQ(p.EffectivePin(0), 0);
  EXPECT_EQ(p.EffectiveStrength(0), 0);
  w.Run(3);
  EXPECT_LT(HighestPart(p), 0.45f) << "down";
  float top = 0, fastest = 0;
  w.Run(3, [&] {
    top = std::max(top, HighestPart(p));
    fastest = std::max(fastest, MaxPartSpeed(p));
  });
  EXPECT_LT(top, 0.45f) << "and stays down";
  EXPECT_LT(fastest, 0.2f) << "at rest, not twitching";
  EXPECT_TRUE(AllFinite(p));
}

// A strike as hit resolution follows it up: the struck hand and head are knocked, the body
// is pushed away; with the pins cut as a flinch cuts them, or left alone.
struct Knock {
  float hand = 0, head = 0, chest = 0, settled = 0;
};
Knock KnockBack(bool cutPins) {
  PuppetWorld w;
  Object& rig = w.Spawn("PuppetTest/Rig");
  PuppetController& p = PuppetOf(rig);
  AnimatorOf(rig).controller = Content::Current().Load<AnimatorController>("anims/Fighter");
  w.Run(1);
  if (cutPins) {
    for (HumanBone b : {HumanBone::LeftHand, HumanBone::RightHand, HumanBone::Hips})
      p.muscles[static_cast<size_t>(p.GetMuscleIndex(b))].pinWeightMlp = 0;
    p.muscles[static_cast<size_t>(p.GetMuscleIndex(HumanBone::Head))].pinWeightMlp = 0.05f;
  }
  p.TargetRootBody()->AddForce({-3, 1, 0}, ForceMode::VelocityChange);
  for (HumanBone b : {HumanBone::LeftHand, HumanBone::Head})
    p.muscles[static_cast<size_t>(p.GetMuscleIndex(b))].part->GetComponent<Rigidbody>()->AddForce(
        {3, 0, 0}, ForceMode::VelocityChange);
  Knock k;
  w.Run(0.5, [&] {
    k.hand = std::max(k.hand, PartGap(p, HumanBone::LeftHand));
    k.head = std::max(k.head, PartGap(p, HumanBone::Head));
    k.chest = std::max(k.chest, PartGap(p, HumanBone::Chest));
  });
  for (Muscle& m : p.muscles) m.pinWeightMlp = 1;
  w.Run(1.5);
  k.settled = TrackingError(p);
  return k;
}

TEST(Puppet, CutPinsLetAStruckFighterFlinch) {
  const Knock pinned = KnockBack(false);
  const Knock cut = KnockBack(true);
  EXPECT_LT(pinned.hand, 0.035f) << "pinned, the fighter rides the knock in its pose";
  EXPECT_LT(pinned.head, 0.035f);
  EXPECT_GT(cut.hand, 0.06f) << "cut loose, the struck hand flies out of its pose";
  EXPECT_GT(cut.hand, 2.5f * pinned.hand);
  EXPECT_GT(cut.head, 2 * pinned.head) << "and the head snaps";
  EXPECT_LT(cut.chest, 0.05f) << "while the pinned chest rides along";
  EXPECT_LT(cut.settled, 0.01f) << "pinned again, it settles back into its pose";
}

TEST(Puppet, TheMappingWeightBlendsTheShownPose) {
  PuppetWorld w;
  Object& rig = w.Spawn("PuppetTest/Rig");
  AnimatorOf(rig).controller = nullptr;
  PuppetController& p = PuppetOf(rig);
  const int hand = p.GetMuscleIndex(HumanBone::LeftHand);
  Object* part = p.muscles[static_cast<size_t>(hand)].part.Get();
  Object* bone = p.muscles[static_cast<size_t>(hand)].target.Get();
  Object* skin = part->FindChild("Skin");
  ASSERT_TRUE(skin);
  const Vec3 rest = skin->transform().localPosition;
  w.Run(0.5);
  // The hand is cut loose and knocked out of its pose; half mapped, its skin is shown half
  // way to the bone.
  p.SetMuscleWeights(hand, 0, 0, 1, 0);
  part->GetComponent<Rigidbody>()->AddForce({0, 0, 3}, ForceMode::VelocityChange);
  w.Run(0.08);
  const Vec3 shownAtOne = skin->transform().Position();
  const Vec3 onPart = part->transform().TransformPoint(rest);
  EXPECT_LT(glm::distance(shownAtOne, onPart), 1e-4f) << "weight 1 shows the physical pose";
  p.SetMuscleWeights(hand, 0, 0, 0.5f, 1);
  w.Run(0.1);
  const Vec3 physical = part->transform().TransformPoint(rest);
  const Vec3 animated = bone->transform().TransformPoint(rest);
  ASSERT_GT(glm::distance(physical, animated), 0.015f) << "the loose hand has left its pose";
  EXPECT_LT(glm::distance(skin->transform().Position(), 0.5f * (physical + animated)), 0.002f);
  // Back at weight 1 the skin returns to its place on the part.
  p.SetMuscleWeights(hand, 0, 0, 1, 1);
  w.Run(0.05);
  EXPECT_LT(glm::distance(skin->transform().localPosition, rest), 1e-5f);
}

TEST(Puppet, ItNeverTouchesTheAnimatedBodiesOrTheAnchor) {
  // Two fighters close enough that one's guard reaches into the other's body box: the boxes
  // keep the bodies apart, the puppets pass through the boxes and hold their poses.
  PuppetWorld w;
  Object& a = w.Spawn("PuppetTest/Rig", {0, 0, 0}, 90);
  Object& b = w.Spawn("PuppetTest/Rig", {0.9f, 0, 0}, -90);
  AnimatorOf(a).controller = nullptr;
  AnimatorOf(b).controller = nullptr;
  w.Run(2);
  EXPECT_LT(TrackingError(PuppetOf(a)), 0.01f);
  EXPECT_LT(TrackingError(PuppetOf(b)), 0.01f);
  // The anchors ride at the bodies' feet.
  for (Object* f : {&a, &b})
    EXPECT_LT(glm::distance(f->GetChild(2)->transform().Position(), f->GetChild(0)->transform().Position()), 1e-4f);
}

TEST(Puppet, APuppetWithoutBodiesOnlyKeepsItsBooks) {
  // Muscles whose parts are plain objects: the weights are kept, nothing is simulated.
  PuppetWorld w;
  Object* root = Object::Create("Fighter");
  Object* animated = Object::Create("Animated", root);
  Object* marionette = Object::Create("Marionette", root);
  auto* p = marionette->AddComponent<PuppetController>();
  p->targetRoot = animated;
  Muscle m;
  m.part = Object::Create("Torso", marionette);
  m.target = animated;
  m.bone = HumanBone::Hips;
  p->muscles.push_back(m);
  w.Run(0.2);
  p->SetMuscleWeights(0, 0.5f, 0.25f, 0.75f, 2);
  p->SetMuscleWeights(3, 1, 1, 1, 1);
  EXPECT_EQ(p->GetMuscleIndex(HumanBone::Hips), 0);
  EXPECT_EQ(p->GetMuscleIndex(HumanBone::Head), -1);
  EXPECT_EQ(p->muscles[0].pinWeight, 0.25f);
  EXPECT_EQ(p->muscles[0].mappingWeight, 0.75f);
  EXPECT_EQ(p->TargetRootBody(), nullptr);
  w.Run(0.2);
  EXPECT_EQ(m.part->transform().Position(), Vec3(0));
}

}  // namespace
}  // namespace rf::test
