#pragma once
// The fight's health at a glance: a bar for each fighter at the top of the screen, under the
// fighter's name, kept to the match manager's health totals every frame.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Slider;
class Text;

class HealthHud : public Component {
  RF_COMPONENT(HealthHud)
 public:
  Ref<Slider> playerBar;  // the player's health, 0 to its maximum
  Ref<Slider> enemyBar;   // the current enemy's health
  Ref<Text> playerName;   // the player's fighter's name
  Ref<Text> enemyName;    // the current enemy's name

  static void Describe(TypeBuilder<HealthHud>& t);

  // Reads both fighters from the match manager and shows them.
  void OnFrame() override;

 private:
  // Whose names the labels show, so they are written only for a new fighter.
  Ref<Object> shownPlayer_;
  Ref<Object> shownEnemy_;
};

}  // namespace rf
