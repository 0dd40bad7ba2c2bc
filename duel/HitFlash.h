#pragma once
// The flash of a struck fighter: every shown part of its puppet turns toward white and fades
// back to its own colour over a fraction of a second of game time. Added to the fighter's root
// the first time it is struck.
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class MeshRenderer;

class HitFlash : public Component {
  RF_COMPONENT(HitFlash)
 public:
  float duration = 0.18f;  // game seconds from the full flash back to the own colours
  float strength = 0.75f;  // share of white at the flash's start

  static void Describe(TypeBuilder<HitFlash>& t);

  // Flashes the fighter whose root is `fighter` (adding the component there once).
  static void On(Object& fighter);
  // The flash of the fighter whose root is `fighter`, added with its parts found: called as a
  // fighter is set up, so its first blow finds everything ready.
  static HitFlash& For(Object& fighter);
  // Starts the flash again from full.
  void Flash();

  void OnFrame() override;

 private:
  struct Part {
    Ref<MeshRenderer> renderer;
    Color color;  // its own colour
  };
  void FindParts();
  void Apply(float whiteShare);

  std::vector<Part> parts_;  // found on the first flash
  float left_ = 0;           // game seconds of flash left
};

}  // namespace rf
