#pragma once
// Where a widget sits inside its parent's rectangle: anchors, pivot, anchored position and
// size, in canvas units (the reference pixels of a screen canvas, the units of a world one).
//
// The anchors are fractions of the parent's rectangle (0,0 bottom-left, 1,1 top-right). The
// widget's size is the span between its anchors plus `sizeDelta`; its pivot lands at the
// anchors' point (interpolated by the pivot) plus `anchoredPosition`, with y up. The object's
// local scale (x, y) scales the widget and its children about the pivot.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/ui/UiRect.h"

namespace rf {

class Canvas;

class RectTransform : public Component {
  RF_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // canvas units, y up
  Vec2 sizeDelta{100, 100};     // canvas units added to the anchors' span
  float anchoredZ = 0;          // out of the canvas plane (world canvases)

  static void Describe(TypeBuilder<RectTransform>& t);

  // True when the parent object has no RectTransform: the top of a canvas, or a widget tree
  // hung under a plain 3D object.
  bool IsLayoutRoot() const;
  // The anchored position with its depth. For a layout root this is the object's local
  // position (how a world-space bar is placed relative to the object it hangs under).
  Vec3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vec3 position);
  // Anchors both corners at one point of the parent (a fixed-size widget).
  void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
  // Anchors to the parent's edges with zero offsets, filling it.
  void Stretch();

  // Where the last layout put it: in screen pixels for a screen canvas, in the canvas's own
  // units (origin top-left, y down) for a world canvas. Empty before the first layout.
  const UiRect& LaidOutRect() const { return laidOutRect_; }
  // Laid-out pixels (or world-canvas units) per canvas unit, by axis: the canvas's scale
  // times the local scales above and on the widget.
  Vec2 LaidOutPixelsPerUnit() const { return laidOutPixelsPerUnit_; }
  // The canvas it was last laid out in (null when it is in none).
  Canvas* LaidOutCanvas() const;

 private:
  friend class UiSystem;
  UiRect laidOutRect_;
  Vec2 laidOutPixelsPerUnit_{1, 1};
  Ref<Canvas> laidOutCanvas_;
};

}  // namespace rf
