#pragma once
// The continue offer's countdown: the seconds left to decide, shown on its label, counted in real
// time while the offer can be tapped (slow motion does not stretch it, a pause holds it). When
// they run out the offer is declined as "no thanks" would: the end-of-run screen comes.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Text;

class ContinueCountdown : public Component {
  RF_COMPONENT(ContinueCountdown)
 public:
  float seconds = 5;  // real seconds to decide
  Ref<Text> label;    // shows the whole seconds left

  static void Describe(TypeBuilder<ContinueCountdown>& t);

  // Seconds left now.
  float Left() const { return left_; }

  // Starts again each time the offer shows.
  void OnEnable() override;
  void OnFrame() override;

 private:
  void Show();

  float left_ = 0;
  bool declined_ = false;
};

}  // namespace rf
