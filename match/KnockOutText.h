#pragma once
// The "K.O." call of a finishing blow: on its screen label (a group kept transparent until
// then), it slams in from large, holds through the slow motion and fades. It runs in real
// time, so the slow motion does not drag it out.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class KnockOutText : public Component {
  RF_COMPONENT(KnockOutText)
 public:
  // The scene's call: set on creation (the last one created wins), cleared when it goes.
  inline static KnockOutText* knockOut = nullptr;

  float hold = 1.3f;  // real seconds the call stays up before it fades
  float fade = 0.4f;  // real seconds of its fade

  static void Describe(TypeBuilder<KnockOutText>& t);

  // Shows the call from the start.
  void Show();

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  float shown_ = -1;  // real seconds since Show, or −1 while hidden
};

}  // namespace rf
