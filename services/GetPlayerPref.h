#pragma once
// Shows one stored integer preference ("gem", ...) as text in the label on its object, from its
// first frame on, and again whenever the stored value changes (gems paid during a duel).
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Text;

class GetPlayerPref : public Component {
  RF_COMPONENT(GetPlayerPref)
 public:
  std::string val;  // the key of the integer preference shown

  static void Describe(TypeBuilder<GetPlayerPref>& t) { t.Field("val", &GetPlayerPref::val); }

  // Writes the stored value (0 when never stored) into the label.
  void OnStart() override;
  // Rewrites the label when the stored value has changed.
  void OnFrame() override;

 private:
  void Show(int value);

  Ref<Text> textMesh;  // the label on the same object
  int shown_ = 0;
};

}  // namespace rf
