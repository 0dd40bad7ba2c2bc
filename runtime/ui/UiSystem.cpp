/*
 * Lays out the widgets of the live canvases, routes fingers to buttons and joysticks, and fills
 * render frames with pictures and texts. Layout() rebuilds nodes_, a flat list with parents before
 * children and lower screen canvases before higher ones. Draw() walks it forwards, so later
 * widgets cover earlier ones, and hit testing walks it backwards to meet the topmost first. Both
 * run Layout() themselves, so they work on the widgets as they are at that moment. A finger that
 * presses a control is recorded in captures_, and its later moves and release go to that control
 * wherever the finger is.
 */
#include "runtime/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FixedJoystick.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace rf {

// A widget's rectangle while laying out: in its own local space (canvas units, y up) with the
// scale and offset that take that space to the canvas, and the canvas's mapping to drawing
// space (screen pixels or world-canvas units, y down).
struct UiSystem::Frame {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};
  float k = 1;  // drawing units per canvas unit
  float ox = 0;
  float oy = 0;
  float alpha = 1;
  bool blocks = true;
  uint32_t slot = 0;

  Vec2 ToDraw(Vec2 local) const {
    // Scale and offset lead to canvas units, then k and the origin lead to drawing units, with y
    // turned over. With k = 2 and oy = 1000, a canvas height of 100 is drawn at 1000 - 200 = 800.
    const Vec2 u = local * scale + offset;
    return {u.x * k + ox, oy - u.y * k};
  }
  UiRect DrawRect() const {
    // Turning y over makes the local minimum the lower corner in drawing space, and a negative
    // scale can swap the sides as well, so the corners are sorted again.
    const Vec2 a = ToDraw(min), b = ToDraw(min + size);
    return {glm::min(a, b), glm::abs(b - a)};
  }
};

struct UiSystem::DrawScratch {
  std::vector<TextSpan> spans;
  const Renderer* renderer = nullptr;
  std::unordered_map<std::string, SpriteId> sprites;  // by file
  std::unordered_map<std::string, FontId> fonts;      // by content path

  // Sprite and font ids belong to the renderer that handed them out, so the caches are emptied
  // when another one draws.
  void Use(const Renderer* r) {
    if (r == renderer) return;
    renderer = r;
    sprites.clear();
    fonts.clear();
  }
};

namespace {

// Tells nested canvases from top-level ones. A nested canvas is already reached by the walk from
// the canvas above it, and starting from it as well would list its widgets twice.
bool HasEnabledCanvasAbove(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    for (const auto& c : p->Components())
      if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && canvas->enabled()) return true;
  return false;
}

// What a component is to the layout. Its answer depends only on the component's type, and a
// chain of failed dynamic_casts is slow (in a browser's WebAssembly above all) for a walk that
// runs over every widget every frame, so it is worked out once per type and kept.
enum class WidgetRole : uint8_t { kOther, kRect, kGroup, kPicture, kText, kButton, kJoystick, kSlider };

// The casts match derived classes too, which is what lets Visit() use static_cast on the strength
// of the role. The first match decides, so a type that fits two roles gets the earlier one.
WidgetRole RoleOf(Component& c) {
  struct Known {
    const std::type_info* type;
    WidgetRole role;
  };
  // The few types met on widgets so far (grown only by a type seen for the first time).
  static std::vector<Known> known;
  const std::type_info* type = &typeid(c);
  for (const Known& k : known)
    if (k.type == type) return k.role;
  WidgetRole role = WidgetRole::kOther;
  if (dynamic_cast<RectTransform*>(&c))
    role = WidgetRole::kRect;
  else if (dynamic_cast<CanvasGroup*>(&c))
    role = WidgetRole::kGroup;
  else if (dynamic_cast<PictureWidget*>(&c))
    role = WidgetRole::kPicture;
  else if (dynamic_cast<Text*>(&c))
    role = WidgetRole::kText;
  else if (dynamic_cast<Button*>(&c))
    role = WidgetRole::kButton;
  else if (dynamic_cast<FixedJoystick*>(&c))
    role = WidgetRole::kJoystick;
  else if (dynamic_cast<Slider*>(&c))
    role = WidgetRole::kSlider;
  known.push_back({type, role});
  return role;
}

// The first enabled component of the type, in component order; disabled ones are passed over, so a
// later enabled one can be found.
template <class T>
T* EnabledComponent(const Object& o) {
  for (const auto& c : o.Components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
  return nullptr;
}

}  // namespace

// The callbacks given to the input system hold `this`, and the destructor takes back each of them.
// The overlay added in Render() is not taken back; it goes through alive_ instead.
UiSystem::UiSystem() : alive_(std::make_shared<UiSystem*>(this)), scratch_(std::make_unique<DrawScratch>()) {
  TouchInput& touch = Input().Touch();
  touchIds_[0] = touch.Subscribe(TouchInput::Event::Down,
                                 [this](const TouchFinger& f) { PointerDown(f.index, f.screenPosition); });
  touchIds_[1] = touch.Subscribe(TouchInput::Event::Update,
                                 [this](const TouchFinger& f) { PointerMove(f.index, f.screenPosition); });
  touchIds_[2] = touch.Subscribe(TouchInput::Event::Up,
                                 [this](const TouchFinger& f) { PointerUp(f.index, f.screenPosition); });
  touch.SetHitTest([this](Vec2 p) { return IsOverControl(p); });
  Input().SetControlLocator([this](std::string_view name) -> std::optional<Vec2> {
    if (auto r = FindControlRect(name)) return r->Center();
    return std::nullopt;
  });
}

// Clearing *alive_ turns the overlay callback into a no-op: its copy of the shared pointer keeps
// the cell alive, and it finds null there. Input() must still be usable at this point.
UiSystem::~UiSystem() {
  *alive_ = nullptr;
  TouchInput& touch = Input().Touch();
  for (int id : touchIds_) touch.Unsubscribe(id);
  touch.SetHitTest(nullptr);
  Input().SetControlLocator(nullptr);
}

UiSystem* UiSystem::Find() { return Engine::Exists() ? Engine::Current().GetSystem<UiSystem>() : nullptr; }

Vec2 UiSystem::ScreenSize() const {
  return {static_cast<float>(Input().ScreenWidth()), static_cast<float>(Input().ScreenHeight())};
}

void UiSystem::Render() {
  // Looked up on each call until a render system turns up, then kept, so the overlay is added only
  // once.
  if (!renderSystem_ && Engine::Exists()) {
    if ((renderSystem_ = Engine::Current().GetSystem<RenderSystem>())) {
      RenderSystem* rs = renderSystem_;
      rs->AddOverlay([alive = alive_, rs](RenderFrame& frame) {
        if (UiSystem* ui = *alive) ui->Draw(frame, &rs->renderer());
      });
    }
  }
  // With a render system the overlay pass lays out and draws; without, keep rects current.
  if (!renderSystem_) Layout();
}

void UiSystem::SceneChanged() {
  // The controls are not told, unlike in ReleaseAllPointers(). A later move or lift of those
  // fingers finds no capture and does nothing.
  captures_.clear();
}

// ---- layout ---------------------------------------------------------------------------------

void UiSystem::SetSafeInsets(float left, float top, float right, float bottom) {
  // Negative insets count as zero. The values are in the input's screen pixels and take effect at
  // the next layout.
  safeTopLeft_ = glm::max(Vec2(left, top), Vec2(0));
  safeBottomRight_ = glm::max(Vec2(right, bottom), Vec2(0));
}

UiRect UiSystem::SafeRect() const {
  const Vec2 screen = glm::max(ScreenSize(), Vec2(0));
  // Insets wider than the screen leave an empty rectangle at the far edge of the near inset.
  const Vec2 topLeft = glm::min(safeTopLeft_, screen);
  // On a screen 1000 wide, insets of 50 left and 30 right give a rectangle from 50 with a width of
  // 920.
  const Vec2 size = glm::max(screen - topLeft - safeBottomRight_, Vec2(0));
  return {topLeft, size};
}

// Rebuilds all of the layout from the live canvases. It clears nodes_, so no reference into the
// list may be held across a call to this or to a method that calls it.
void UiSystem::Layout() {
  const Vec2 screen = ScreenSize();
  const UiRect safe = SafeRect();
  nodes_.clear();
  order_.clear();
  worldCanvases_.clear();
  for (const Ref<Canvas>& ref : Canvas::Live()) {
    Canvas* c = ref.Get();
    if (c && c->IsActiveAndEnabled() && !HasEnabledCanvasAbove(c->object())) order_.push_back(c);
  }
  // Screen canvases first, by sorting order then enabling order; world canvases after them.
  // Enabling serials are unique, so a plain sort is stable enough and allocates nothing.
  std::sort(order_.begin(), order_.end(), [](const Canvas* a, const Canvas* b) {
    // Screen canvases must come first: Draw() starts in slot 0 and opens a world canvas whenever
    // the slot changes.
    if (a->IsWorldSpace() != b->IsWorldSpace()) return !a->IsWorldSpace();
    if (!a->IsWorldSpace() && a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableSerial_ < b->enableSerial_;
  });
  for (Canvas* c : order_) {
    uint32_t slot = 0;
    if (c->IsWorldSpace()) {
      worldCanvases_.push_back(c);
      // Taken after the push, so the slot is the index plus one and 0 is left to mean the screen.
      // Draw() subtracts the one again.
      slot = static_cast<uint32_t>(worldCanvases_.size());
    }
    LayoutCanvas(*c, slot, screen, safe);
  }
}

void UiSystem::LayoutCanvas(Canvas& canvas, uint32_t slot, Vec2 screen, const UiRect& safe) {
  Frame f;
  f.slot = slot;
  if (!canvas.IsWorldSpace()) {
    // The scale follows the whole screen, so controls keep their size and only move in from
    // the notch; the root rectangle is the safe part of the screen.
    const float k = canvas.ScaleFactorFor(screen);
    const UiRect area = canvas.ignoreSafeArea ? UiRect{{0, 0}, screen} : safe;
    canvas.scaleFactor_ = k;
    f.k = k;
    // Canvas units start at the lower left corner of the area with y up, so the origin in drawing
    // space is the area's left edge and its bottom edge.
    f.ox = area.position.x;
    f.oy = area.position.y + area.size.y;
    f.min = {0, 0};
    // The root has the area's size in canvas units: 1080 by 1920 pixels at k = 2 make a root of
    // 540 by 960.
    f.size = area.size / k;
  } else {
    canvas.scaleFactor_ = 1;
    const RectTransform* rt = canvas.object().GetComponent<RectTransform>();
    const Vec2 size = rt ? rt->sizeDelta : Vec2(0, 0);
    const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f, 0.5f);
    // The object's own origin is the pivot of the rectangle. For a size of 200 by 100 and a
    // centred pivot, min is (-100, -50), ox is 100 and oy is 50, so the top-left corner (-100, 50)
    // is drawn at (0, 0).
    f.min = -pivot * size;
    f.size = size;
    f.k = 1;
    f.ox = -f.min.x;
    f.oy = f.min.y + size.y;
    // Drawing units (x right, y down from the top-left corner) to the object's local plane.
    const Mat4 toLocal{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {f.min.x, f.oy, 0, 1}};
    canvas.canvasToWorld_ = canvas.object().transform().LocalToWorld() * toLocal;
  }
  Visit(canvas.object(), f, true, canvas);
}

// Lays out one object, adds its node and goes on to its children. An inactive object ends the walk
// for its whole subtree. One without a RectTransform passes on its parent's rectangle, so its
// children are anchored to that.
void UiSystem::Visit(Object& o, const Frame& parent, bool root, Canvas& canvas) {
  if (!o.activeSelf()) return;
  // One pass over the components, without allocating: this runs for every widget every
  // layout, and a layout runs for each hit test.
  RectTransform* rt = nullptr;
  Slider* slider = nullptr;
  Node n;
  // Starts as a copy of the parent's frame; what is changed in it below holds for this object and
  // everything under it, but not for its siblings.
  Frame f = parent;
  bool control = false;
  for (const auto& c : o.Components()) {
    Component* comp = c.get();
    const WidgetRole role = RoleOf(*comp);
    if (role == WidgetRole::kRect) {
      // Taken before the enabled test, so a rectangle counts in either state. If an object has
      // several components of one kind, the first is used.
      if (!rt) rt = static_cast<RectTransform*>(comp);
      continue;
    }
    if (role == WidgetRole::kOther || !comp->enabled()) continue;
    switch (role) {
      case WidgetRole::kGroup: {
        const auto* g = static_cast<CanvasGroup*>(comp);
        // Alpha multiplies down the tree: a group at 0.5 inside another at 0.5 draws at 0.25. Once
        // a group has turned blocking off, a group below cannot turn it on again.
        f.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        f.blocks = f.blocks && g->blocksRaycasts;
        break;
      }
      case WidgetRole::kPicture:
        if (!n.picture) n.picture = static_cast<PictureWidget*>(comp);
        break;
      case WidgetRole::kText:
        if (!n.text) n.text = static_cast<Text*>(comp);
        break;
      case WidgetRole::kButton:
        if (!n.button) n.button = static_cast<Button*>(comp);
        control = true;
        break;
      case WidgetRole::kJoystick:
        control = true;
        break;
      case WidgetRole::kSlider:
        if (!slider) slider = static_cast<Slider*>(comp);
        break;
      default:
        break;
    }
  }
  // The root keeps the rectangle LayoutCanvas() gave it; its own anchors have no parent rectangle
  // to refer to.
  if (rt && !root) {
    const Vec2 aMin = parent.min + rt->anchorMin * parent.size;
    const Vec2 aMax = parent.min + rt->anchorMax * parent.size;
    // In a parent of 400 by 200, anchors that meet at one point make the size equal to sizeDelta.
    // Anchors from 0 to 1 stretch with the parent, and a sizeDelta of (-20, -20) then gives 380 by
    // 180.
    const Vec2 size = (aMax - aMin) + rt->sizeDelta;
    // The pivot is placed between the anchors in the same proportion as it lies in the widget.
    // With both anchors and the pivot at the centre of that parent, it lands on (200, 100), and a
    // widget of 100 by 40 starts at (150, 80).
    const Vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    const Vec2 s(o.transform().localScale.x, o.transform().localScale.y);
    // The widget's own scale works about its pivot: canvas(p) = parent(pivot + s (p - pivot)).
    f.scale = parent.scale * s;
    // Solved so that the pivot lands where the parent's mapping puts it. With an unscaled parent,
    // a pivot at 200 and a scale of 2, the offset is 200 - 400 = -200: 200 stays at 200 and 250
    // goes to 300.
    f.offset = parent.scale * pivotPos + parent.offset - f.scale * pivotPos;
    f.min = pivotPos - rt->pivot * size;
    f.size = size;
  }
  // Must come before the children are visited: it writes the anchors of the fill and the handle,
  // and those below this object then use the current value in this same layout.
  if (slider) slider->UpdateVisuals();

  n.object = &o;
  n.raw = &o;
  n.canvas = f.slot;
  n.rect = f.DrawRect();
  n.pixelsPerUnit = glm::abs(f.scale * f.k);
  n.alpha = f.alpha;
  n.blocks = f.blocks;
  // Enabled buttons and joysticks always take touches; pictures and texts only if they ask for it.
  n.target = control || (n.picture && n.picture->raycastTarget) || (n.text && n.text->raycastTarget);
  n.touchRect = n.rect;
  if (control && f.slot == 0) {
    // Small controls get a larger area for touches, while the drawn rectangle stays as it is. With
    // minTouchSize 48 and k = 2 the least side is 96 pixels, so a button of 60 by 120 grows by 18
    // on the left and right and not in height.
    const float least = std::max(0.0f, canvas.minTouchSize) * f.k;
    const Vec2 grow = glm::max(Vec2(least) - n.rect.size, Vec2(0)) * 0.5f;
    n.touchRect = {n.rect.position - grow, n.rect.size + grow * 2.0f};
  }
  if (rt) {
    // Kept on the RectTransform as well, so ScreenArea() can read the result without searching
    // nodes_.
    rt->laidOutRect_ = n.rect;
    rt->laidOutPixelsPerUnit_ = n.pixelsPerUnit;
    rt->laidOutCanvas_ = &canvas;
  }
  // Added before the children, so that a child is drawn over its parent and is hit before it.
  nodes_.push_back(n);
  for (size_t i = 0; i < o.ChildCount(); ++i) Visit(*o.GetChild(i), f, false, canvas);
}

// ---- hit testing ----------------------------------------------------------------------------

UiSystem::Hit UiSystem::HitAt(Vec2 p) {
  // Laid out afresh: a handler earlier in this frame may have opened a panel or moved a
  // control, and a touch must meet the widgets as they are now.
  Layout();
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    // Only widgets on the screen can be hit. One whose group does not block is skipped, and the
    // touch falls through to what lies beneath.
    if (n.canvas != 0 || !n.target || !n.blocks || !n.touchRect.Contains(p)) continue;
    Object* o = n.object.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    Hit h;
    h.target = o;
    // The touch goes to the nearest button or stick at or above what it landed on.
    for (Object* a = o; a; a = a->parent()) {
      // The canvas is tested last, so a control on the canvas object itself still counts, but
      // nothing above it does.
      if ((h.button = EnabledComponent<Button>(*a))) break;
      if ((h.joystick = EnabledComponent<FixedJoystick>(*a))) break;
      if (EnabledComponent<Canvas>(*a)) break;
    }
    // Returned even if no control was found: a panel that takes touches hides the buttons behind
    // it.
    return h;
  }
  return {};
}

// Also true over a plain picture or text that takes touches, not just over buttons and joysticks.
bool UiSystem::IsOverControl(Vec2 p) { return HitAt(p).target != nullptr; }

// A touch on a button's label gives the button's object. What belongs to no control gives the
// object that was hit, and empty space gives null.
Object* UiSystem::ControlAt(Vec2 p) {
  const Hit h = HitAt(p);
  if (h.button) return &h.button->object();
  if (h.joystick) return &h.joystick->object();
  return h.target;
}

std::optional<UiRect> UiSystem::FindControlRect(std::string_view name) {
  Layout();
  // Names may repeat, so the first pass accepts only buttons and joysticks, and the second takes
  // any widget of that name. Within a pass the topmost wins.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = nodes_.size(); i-- > 0;) {
      const Node& n = nodes_[i];
      if (n.canvas != 0) continue;
      Object* o = n.object.Get();
      if (!o || o->name != name || !o->ActiveInHierarchy() || !o->GetComponent<RectTransform>()) continue;
      if (pass == 0 && !EnabledComponent<Button>(*o) && !EnabledComponent<FixedJoystick>(*o)) continue;
      return n.rect;
    }
  }
  return std::nullopt;
}

// Gives the widget's rectangle in screen pixels and its pixels per canvas unit. On false, for an
// object without a laid-out rectangle or on a world canvas, the outputs are left alone.
bool UiSystem::ScreenArea(Object& o, UiRect& area, Vec2& pixelsPerUnit) {
  Layout();
  const RectTransform* rt = o.GetComponent<RectTransform>();
  const Canvas* c = rt ? rt->LaidOutCanvas() : nullptr;
  if (!c || c->IsWorldSpace()) return false;
  area = rt->LaidOutRect();
  pixelsPerUnit = rt->LaidOutPixelsPerUnit();
  return true;
}

// ---- finger routing -------------------------------------------------------------------------

UiSystem::Capture* UiSystem::FindCapture(int finger) {
  for (Capture& c : captures_)
    if (c.finger == finger) return &c;
  return nullptr;
}

void UiSystem::PointerDown(int finger, Vec2 p) {
  if (FindCapture(finger)) {
    // A second Down without an Up in between counts as a move, which keeps it to one capture per
    // finger.
    PointerMove(finger, p);
    return;
  }
  const Hit h = HitAt(p);
  if (h.button && h.button->IsInteractable()) {
    const Ref<Button> button(h.button);
    captures_.push_back({finger, button, nullptr, true});
    h.button->SetPressed(finger, true);
    if (!h.button->virtualButton.empty()) {
      // A strike button acts on touch, not on release.
      h.button->BeginHold(finger);
      h.button->Click();
    }
  } else if (h.joystick && h.joystick->IsInteractable() && !h.joystick->IsHeld()) {
    UiRect area;
    Vec2 ppu;
    if (ScreenArea(h.joystick->object(), area, ppu)) {
      captures_.push_back({finger, nullptr, h.joystick, false});
      h.joystick->Press(finger, p, area, ppu);
    }
  }
}

void UiSystem::PointerMove(int finger, Vec2 p) {
  Capture* c = FindCapture(finger);
  if (!c) return;
  if (Button* b = c->button.Get()) {
    // The button shows as pressed only while the finger is on it, so it changes when the finger
    // slides off or back on. Other controls the finger passes over do not react.
    const bool over = HitAt(p).button == b;
    if (over != c->over) {
      c->over = over;
      b->SetPressed(finger, over);
    }
  } else if (FixedJoystick* j = c->joystick.Get()) {
    UiRect area;
    Vec2 ppu;
    // No hit test here: the joystick keeps following the finger outside its own area. The area is
    // asked for again because the layout may have changed since the press.
    if (ScreenArea(j->object(), area, ppu)) j->Drag(finger, p, area, ppu);
  }
}

void UiSystem::PointerUp(int finger, Vec2 p) {
  auto it = std::find_if(captures_.begin(), captures_.end(), [finger](const Capture& c) { return c.finger == finger; });
  if (it == captures_.end()) return;
  // Copied and erased before the control is called, so a handler that ends up in this class again
  // finds the finger already free.
  const Capture c = *it;
  captures_.erase(it);
  if (Button* b = c.button.Get()) {
    b->SetPressed(finger, false);
    // A button with a virtual button clicked on touch, so here it only ends its hold. Any other
    // button clicks now, and only if the finger is still on it; sliding off before lifting cancels
    // the click.
    if (!b->virtualButton.empty())
      b->EndHold(finger);
    else if (HitAt(p).button == b)
      b->Click();
  } else if (FixedJoystick* j = c.joystick.Get()) {
    j->Release(finger);
  }
}

void UiSystem::ReleaseAllPointers() {
  // The list is moved out first, so handlers called in the loop see no captures. The clear() below
  // is there because a moved-from vector has no guaranteed content.
  const std::vector<Capture> all = std::move(captures_);
  captures_.clear();
  for (const Capture& c : all) {
    if (Button* b = c.button.Get()) {
      // Nothing is clicked here, whatever the finger is over: the presses are cancelled, not
      // completed.
      b->SetPressed(c.finger, false);
      b->EndHold(c.finger);
    } else if (FixedJoystick* j = c.joystick.Get()) {
      j->Release(c.finger);
    }
  }
}

// ---- drawing --------------------------------------------------------------------------------

namespace {

// TextAlign is laid out in rows of three: LowerCenter is 7, so 7 % 3 = 1 is the column and 7 / 3 =
// 2 the row. This needs HAlign and VAlign to keep the same order as those columns and rows.
HAlign ToHAlign(TextAlign a) { return static_cast<HAlign>(static_cast<int>(a) % 3); }
VAlign ToVAlign(TextAlign a) { return static_cast<VAlign>(static_cast<int>(a) / 3); }

// Shrinks one side to the picture's proportions and centres the result. A square picture in 200 by
// 100 becomes 100 by 100, moved right by 50. If any side is not positive, the rectangle comes back
// unchanged, which also avoids a division by zero.
UiRect FitAspect(const UiRect& r, Vec2 pictureSize) {
  if (pictureSize.x <= 0 || pictureSize.y <= 0 || r.size.x <= 0 || r.size.y <= 0) return r;
  const float aspect = pictureSize.x / pictureSize.y;
  UiRect out = r;
  if (r.size.x / r.size.y > aspect) {
    out.size.x = r.size.y * aspect;
    out.position.x += (r.size.x - out.size.x) * 0.5f;
  } else {
    out.size.y = r.size.x / aspect;
    out.position.y += (r.size.y - out.size.y) * 0.5f;
  }
  return out;
}

}  // namespace

// Fills the frame from a fresh layout. The renderer may be null or not the render system's own;
// sprites and fonts then come from the scratch caches or get id 0.
void UiSystem::Draw(RenderFrame& frame, Renderer* renderer) {
  Layout();
  DrawScratch& s = *scratch_;
  s.Use(renderer);
  const Vec2 screen = ScreenSize();
  // The renderer draws in device pixels; touches (and so the layout) use the input's pixels.
  const Vec2 device = screen.x > 0 && screen.y > 0
                          ? Vec2(frame.viewportWidth / screen.x, frame.viewportHeight / screen.y)
                          : Vec2(1, 1);

  const bool ownRenderer = renderSystem_ && renderer == &renderSystem_->renderer();
  auto spriteId = [&](const Picture& picture) -> SpriteId {
    if (ownRenderer) return renderSystem_->SpriteFor(picture);
    if (!renderer) return 0;
    auto it = s.sprites.find(picture.file);
    if (it != s.sprites.end()) return it->second;
    const SpriteId id = renderer->LoadSprite(picture.file);
    s.sprites.emplace(picture.file, id);
    return id;
  };
  auto fontId = [&](const std::string& font) -> FontId {
    if (!renderer || font.empty()) return 0;
    auto it = s.fonts.find(font);
    if (it != s.fonts.end()) return it->second;
    FontId id = 0;
    if (Engine::Exists()) {
      if (auto file = Engine::Current().content().Resolve(font, ".ttf")) id = renderer->LoadFont(file->string());
    }
    // A font that cannot be resolved is stored as 0 too, so the content is searched once for each
    // name and not in every frame.
    s.fonts[font] = id;
    return id;
  };

  const FontId boldFont = ownRenderer ? renderSystem_->BoldFont() : 0;

  uint32_t slot = 0;
  for (const Node& n : nodes_) {
    // The nodes of a canvas lie next to each other, so a change of slot marks the border between
    // two. Each world canvas is closed before the next is opened, and the last one after the loop.
    if (n.canvas != slot) {
      if (slot != 0) frame.EndWorldCanvas();
      slot = n.canvas;
      if (slot != 0) frame.BeginWorldCanvas(worldCanvases_[slot - 1]->canvasToWorld_);
    }
    if (n.alpha <= 0 || (!n.picture && !n.text)) continue;
    // World canvases are drawn in their own units, so the ratio of device pixels to input pixels
    // must not be applied to them.
    const Vec2 scale = slot == 0 ? device : Vec2(1, 1);
    UiRect r{n.rect.position * scale, n.rect.size * scale};
    const Vec2 ppu = n.pixelsPerUnit * scale;

    if (const PictureWidget* p = n.picture) {
      // The state of a button colours only the picture on the same object; white leaves a
      // picture's colour as it is.
      const Color tint = n.button ? n.button->StateTint() : Color(1);
      const Color color = p->color * tint;
      if (p->sprite) {
        if (p->preserveAspect) r = FitAspect(r, Vec2(p->sprite->size));
        SpriteItem item;
        item.position = r.position;
        item.size = r.size;
        item.sprite = spriteId(*p->sprite);
        item.tint = color;
        item.opacity = n.alpha;
        frame.AddSprite(item);
      } else {
        RectItem item;
        item.position = r.position;
        item.size = r.size;
        item.color = color;
        item.gradient = p->gradient;
        item.bottomColor = p->bottomColor * tint;
        // A radius is a single number, so under an uneven scale the smaller of the two factors is
        // used.
        item.cornerRadius = p->cornerRadius * std::min(ppu.x, ppu.y);
        item.opacity = n.alpha;
        frame.AddRect(item);
      }
    }
    if (const Text* t = n.text) {
      const auto& spans = t->Spans();
      if (spans.empty()) continue;
      TextItem item;
      item.position = r.position;
      item.size = r.size;
      // A named font wins over the bold flag, which only matters when `font` is empty.
      item.font = t->font.empty() && t->bold ? boldFont : fontId(t->font);
      // Lengths in canvas units are scaled by the vertical factor: a size of 32 at 1.5 pixels per
      // unit becomes 48. The span sizes below get the same factor, so they stay in proportion to
      // it.
      item.fontSize = t->fontSize * ppu.y;
      item.color = t->color;
      item.align = ToHAlign(t->alignment);
      item.verticalAlign = ToVAlign(t->alignment);
      item.lineSpacing = t->lineSpacing;
      item.wrap = t->wrap;
      item.outline = t->outline * ppu.y;
      item.outlineColor = t->outlineColor;
      item.shadowOffset = t->shadowOffset * ppu;
      item.shadowColor = t->shadowColor;
      item.opacity = n.alpha;
      s.spans.clear();
      for (const RichTextSpan& sp : spans)
        s.spans.push_back({sp.text, sp.color, sp.size * ppu.y, sp.bold ? boldFont : FontId(0)});
      frame.AddRichText(item, s.spans);
    }
  }
  if (slot != 0) frame.EndWorldCanvas();
}

}  // namespace rf
