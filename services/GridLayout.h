#pragma once
// Lays the active children of a widget out in a grid, row by row, left to right, each at its
// own size. The first row is centred in the widget and the rows below keep its columns, so a
// short last row starts under the first column (the shop's card list).
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class GridLayout : public Component {
  RF_COMPONENT(GridLayout)
 public:
  int columns = 0;        // children per row; 0 puts them all in one row
  float spacing = 24;     // canvas units between neighbours in a row
  float rowSpacing = 24;  // canvas units between rows

  static void Describe(TypeBuilder<GridLayout>& t) {
    t.Field("columns", &GridLayout::columns).Field("spacing", &GridLayout::spacing).Field("rowSpacing", &GridLayout::rowSpacing);
  }

  // Places the children now (also every frame, before the widgets are laid out).
  void Arrange();
  void OnFrame() override { Arrange(); }
};

}  // namespace rf
