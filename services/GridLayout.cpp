/*
 * Measures first, then places: the grid's top and left edges follow from the row heights and the
 * first row's width, so both must be known before any child moves.
 */
#include "services/GridLayout.h"

#include <algorithm>
#include <vector>

#include "runtime/ui/RectTransform.h"

namespace rf {

void GridLayout::Arrange() {
  Object& grid = object();
  std::vector<RectTransform*> cells;
  for (size_t i = 0; i < grid.ChildCount(); ++i) {
    Object* c = grid.GetChild(i);
    if (!c->activeSelf() || c->IsDestroying()) continue;
    if (auto* rt = c->GetComponent<RectTransform>()) cells.push_back(rt);
  }
  // With no cells and no column count, perRow would be 0 and the next division would fail.
  if (cells.empty()) return;
  const size_t perRow = columns > 0 ? static_cast<size_t>(columns) : cells.size();
  // Rounds up: 7 cells at 3 per row give (7 + 2) / 3 = 3 rows.
  const size_t rows = (cells.size() + perRow - 1) / perRow;

  std::vector<float> heights(rows, 0);
  for (size_t i = 0; i < cells.size(); ++i) heights[i / perRow] = std::max(heights[i / perRow], cells[i]->sizeDelta.y);
  float total = rowSpacing * static_cast<float>(rows - 1);
  for (float h : heights) total += h;

  const size_t firstRow = std::min(cells.size(), perRow);
  float width = spacing * static_cast<float>(firstRow - 1);
  for (size_t i = 0; i < firstRow; ++i) width += cells[i]->sizeDelta.x;

  float top = total / 2;  // y up from the widget's centre
  for (size_t r = 0; r < rows; ++r) {
    const size_t first = r * perRow, last = std::min(cells.size(), first + perRow);
    float x = -width / 2;
    for (size_t i = first; i < last; ++i) {
      RectTransform* rt = cells[i];
      rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
      rt->anchoredPosition.x = x + rt->sizeDelta.x * rt->pivot.x;
      // Centres the cell in its row whatever its pivot: with pivot y 1, a cell 100 high is
      // anchored 50 above the row's middle.
      rt->anchoredPosition.y = top - heights[r] / 2 + (rt->pivot.y - 0.5f) * rt->sizeDelta.y;
      x += rt->sizeDelta.x + spacing;
    }
    top -= heights[r] + rowSpacing;
  }
}

}  // namespace rf
