#pragma once
// A behaviour attached to an object. The engine drives it through its moments; a component
// overrides only the moments it needs.
#include "runtime/core/Handle.h"

namespace rf {

class Object;
class Transform;
class TypeInfo;
class Collision;
class Collider;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  // The reflected type: name, authored fields and bindable operations.
  virtual const TypeInfo& Type() const = 0;

  // The object this component lives on; valid for the component's whole life.
  Object& object() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  // Enabling or disabling runs OnEnable/OnDisable when the object is active.
  void SetEnabled(bool on);
  // True when enabled and its object is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Moments, called by the engine on the main thread.
  // Once, when the component first comes to life in an active object.
  virtual void OnCreate() {}
  // Each time the component becomes active and enabled.
  virtual void OnEnable() {}
  // Each time it stops being active and enabled, and before destruction.
  virtual void OnDisable() {}
  // Once, before its first OnFrame (after every OnCreate of its scene).
  virtual void OnStart() {}
  // Every frame while active and enabled.
  virtual void OnFrame() {}
  // Every fixed physics step while active and enabled, before physics advances.
  virtual void OnFixedStep() {}
  // A contact between a collider of this object (or of the body it carries) and another began.
  virtual void OnContactBegin(const Collision&) {}
  // Another collider entered a trigger collider of this object.
  virtual void OnTriggerEnter(Collider&) {}
  // Once, just before the component is freed.
  virtual void OnDestroy() {}

 private:
  friend class Object;
  friend class Engine;
  friend class TreeBuilder;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;         // OnEnable ran and OnDisable has not
  int frameSlot_ = -1;        // index in the engine's frame list, or -1
  int fixedSlot_ = -1;        // index in the engine's fixed-step list, or -1
  bool startQueued_ = false;
};

}  // namespace rf
