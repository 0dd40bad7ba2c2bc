#pragma once
// The health of anything that can be struck in the rumble: a fighter's body or the punching bag.
// Neither operation clamps; what health means at or below zero is the implementer's business.
namespace rf {

class IHealth {
 public:
  virtual ~IHealth() = default;
  // Takes `point` health away.
  virtual void SubstractHealth(float point) = 0;
  // Gives `point` health back.
  virtual void AddHealth(float point) = 0;
};

}  // namespace rf
