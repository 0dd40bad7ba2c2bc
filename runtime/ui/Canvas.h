#pragma once
// The root of a widget tree. A screen canvas covers the screen's safe area (clear of notches)
// and scales its reference resolution to the screen's size; a world canvas hangs in the scene
// where its object's transform puts it, sized by its RectTransform (one canvas unit is one
// local unit of the object, so a local scale of 0.01 makes a unit a centimetre).
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };
// How a screen canvas maps reference pixels to screen pixels.
enum class CanvasScaleMode { ScaleWithScreenSize, ConstantPixelSize };

template <>
struct EnumNames<CanvasRenderMode> {
  static constexpr std::pair<const char*, CanvasRenderMode> values[] = {
      {"ScreenSpace", CanvasRenderMode::ScreenSpace}, {"WorldSpace", CanvasRenderMode::WorldSpace}};
};
template <>
struct EnumNames<CanvasScaleMode> {
  static constexpr std::pair<const char*, CanvasScaleMode> values[] = {
      {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
      {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize}};
};

class Canvas : public Component {
  RF_COMPONENT(Canvas)
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // The screen the layout is authored for: a landscape phone.
  Vec2 referenceResolution{1280, 720};
  // 0 scales by the width ratio, 1 by the height ratio, between them a geometric blend.
  float matchWidthOrHeight = 1;
  // Screen canvases draw in this order (higher on top); equal orders keep enabling order.
  int sortingOrder = 0;
  // Buttons and sticks take touches over at least this many reference pixels each way,
  // centred on them, however small they are drawn (96 is about 9 mm on a phone held sideways).
  float minTouchSize = 96;
  // A screen canvas normally lays out inside the screen's safe area (clear of notches); one
  // that ignores it covers the whole screen (full-screen backdrops).
  bool ignoreSafeArea = false;

  static void Describe(TypeBuilder<Canvas>& t);

  bool IsWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
  // Screen pixels per reference pixel for a screen of this size (1 for world canvases).
  float ScaleFactorFor(Vec2 screenSize) const;
  // The factor used by the last layout.
  float ScaleFactor() const { return scaleFactor_; }
  // Canvas-to-world matrix of a world canvas from the last layout (canvas units, y down from
  // the top-left corner of its rectangle).
  const Mat4& CanvasToWorld() const { return canvasToWorld_; }

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled canvas on an active object, in enabling order (may hold empty entries).
  static const std::vector<Ref<Canvas>>& Live();

 private:
  friend class UiSystem;
  float scaleFactor_ = 1;
  Mat4 canvasToWorld_{1.0f};
  long long enableSerial_ = 0;
};

}  // namespace rf
