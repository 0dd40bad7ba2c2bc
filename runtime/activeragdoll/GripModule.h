#pragma once
// The grip module of an active-ragdoll character: a hand that is told to grip holds on to
// the first thing it touches (a rigid body, or the world for a static collider) through a
// locked joint, until it is told to let go. The hands get a GripHand each when the module starts.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class GripHand;

enum class Hand { Left, Right };

class GripModule : public Component {
  RF_COMPONENT(GripModule)
 public:
  Ref<Object> leftHand;   // the physical hands
  Ref<Object> rightHand;

  static void Describe(TypeBuilder<GripModule>& t) {
    t.Field("leftHand", &GripModule::leftHand).Field("rightHand", &GripModule::rightHand);
  }

  // Makes a hand grip (it holds what it touches from now on) or let go of what it holds.
  void SetGrip(Hand hand, bool grip);
  bool Gripping(Hand hand) const;
  // The object the hand holds, or null.
  Object* Held(Hand hand) const;

  void OnStart() override;

 private:
  GripHand* HandOf(Hand hand) const;
  Ref<GripHand> left_, right_;
};

// One hand's grip: holds the first thing it touches while it wants to.
class GripHand : public Component {
  RF_COMPONENT(GripHand)
 public:
  static void Describe(TypeBuilder<GripHand>&) {}

  void SetGrip(bool grip);
  bool Gripping() const { return wants_; }
  Object* Held() const;

  void OnContactBegin(const Collision& collision) override;

 private:
  bool wants_ = false;
  Ref<Component> joint_;   // the hold, while there is one
  Ref<Object> held_;
};

}  // namespace rf
