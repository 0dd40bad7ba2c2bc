#pragma once
// The widget service: lays out every canvas for the current screen each frame, routes the
// touch service's fingers to buttons and sticks (front to back), answers the input system's
// "is this point over a control" and "where is the control named X", and hands the widgets'
// draw items to the renderer.
//
// Screen positions are the input system's pixels (top-left origin, y down). Only screen
// canvases take touches; world canvases (floating bars, popups) are drawn but not touched.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Handle.h"
#include "runtime/core/Math.h"
#include "runtime/ui/UiRect.h"

namespace rf {

class Button;
class Canvas;
class FixedJoystick;
class Object;
class PictureWidget;
class RectTransform;
class Renderer;
class RenderFrame;
class RenderSystem;
class Text;

class UiSystem : public EngineSystem {
 public:
  // Connects to the input system's touch service and installs the control look-ups.
  UiSystem();
  // Disconnects from the input system.
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The running engine's widget service, or null.
  static UiSystem* Find();

  // Before the render system, whose overlay pass it joins on the first frame.
  int Order() const override { return 50; }
  // Joins the render system's overlay passes, or, with none (headless tests), lays out.
  void Render() override;
  void SceneChanged() override;

  // The screen the layout is made for: the input system's screen size in pixels.
  Vec2 ScreenSize() const;
  // Lays out every live canvas now (hit tests and drawing do it themselves).
  void Layout();
  // Screen pixels at each edge that notches and rounded corners cover. Screen canvases lay out
  // inside the rest of the screen (their scale still follows the whole screen), unless they
  // ignore the safe area. Negative values count as 0.
  void SetSafeInsets(float left, float top, float right, float bottom);
  // The part of the screen clear of the insets, in screen pixels (top-left origin, y down).
  UiRect SafeRect() const;

  // True when a point is over an on-screen control: a button, a stick, or a picture or text
  // marked as a touch target, not hidden behind a group that lets touches through.
  bool IsOverControl(Vec2 screenPosition);
  // The control a touch at this point reaches (the button or stick, else the touch target
  // itself), or null.
  Object* ControlAt(Vec2 screenPosition);
  // The screen rectangle of the topmost active widget named so (controls first), if any.
  std::optional<UiRect> FindControlRect(std::string_view name);

  // Finger routing, fed by the touch service (public for tests and tools).
  void PointerDown(int finger, Vec2 screenPosition);
  void PointerMove(int finger, Vec2 screenPosition);
  void PointerUp(int finger, Vec2 screenPosition);
  // Lets go of every finger without clicking.
  void ReleaseAllPointers();

  // Lays out and appends the widgets to a frame; the renderer, when given, resolves pictures
  // and fonts. Screen canvases go to the screen in canvas order, world canvases into the scene.
  // With a render system in the engine this runs as its overlay pass every frame.
  void Draw(RenderFrame& frame, Renderer* renderer);

  // Widgets laid out by the last layout, in drawing order (tests, benchmarks).
  size_t LaidOutCount() const { return nodes_.size(); }

 private:
  struct Node {
    Ref<Object> object;
    // Valid only between a layout and the drawing that follows it.
    Object* raw = nullptr;
    PictureWidget* picture = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    uint32_t canvas = 0;  // 0 a screen canvas, else 1 + index into worldCanvases_
    UiRect rect;          // screen pixels, or the world canvas's units (y down)
    UiRect touchRect;     // where it takes touches: the rect, grown for small controls
    Vec2 pixelsPerUnit{1, 1};
    float alpha = 1;
    bool blocks = true;
    bool target = false;
  };
  struct Frame;
  struct Hit {
    Object* target = nullptr;
    Button* button = nullptr;
    FixedJoystick* joystick = nullptr;
  };
  struct Capture {
    int finger;
    Ref<Button> button;
    Ref<FixedJoystick> joystick;
    bool over = false;
  };

  void LayoutCanvas(Canvas& canvas, uint32_t slot, Vec2 screen, const UiRect& safe);
  void Visit(Object& o, const Frame& parent, bool root, Canvas& canvas);
  Hit HitAt(Vec2 screenPosition);
  Capture* FindCapture(int finger);
  // The laid-out screen rectangle of a widget and its pixels per unit, if it was laid out.
  bool ScreenArea(Object& o, UiRect& area, Vec2& pixelsPerUnit);

  std::vector<Node> nodes_;
  std::vector<Canvas*> order_;
  std::vector<Ref<Canvas>> worldCanvases_;
  std::vector<Capture> captures_;
  int touchIds_[3] = {};
  Vec2 safeTopLeft_{0, 0};      // left and top insets
  Vec2 safeBottomRight_{0, 0};  // right and bottom insets
  RenderSystem* renderSystem_ = nullptr;
  // Cleared on destruction, so the overlay pass left in the render system does nothing.
  std::shared_ptr<UiSystem*> alive_;
  struct DrawScratch;
  std::unique_ptr<DrawScratch> scratch_;
};

}  // namespace rf
