#pragma once
// Lays the active children of a widget out in a row, left to right, each at its own size,
// with a gap between them, the row centred in its parent (the shop's card list).
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class RowLayout : public Component {
  RF_COMPONENT(RowLayout)
 public:
  float spacing = 24;  // canvas units between neighbours

  static void Describe(TypeBuilder<RowLayout>& t) { t.Field("spacing", &RowLayout::spacing); }

  // Places the children now (also every frame, before the widgets are laid out).
  void Arrange();
  void OnFrame() override { Arrange(); }
};

}  // namespace rf
