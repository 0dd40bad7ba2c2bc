// Widgets headless: layout at two screen sizes, hit testing through the touch service, the
// stick and strike buttons feeding virtual input, rich text, content-bound clicks, sliders,
// group opacity and world-space bars.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"
#include "runtime/render/Picture.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FixedJoystick.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/RichText.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/UiTypes.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// Stands in for the match manager: records the operations the controls call.
class StatsProbe : public Component {
  RF_COMPONENT(StatsProbe)
 public:
  // One list for the whole test process, so calls made on a copy of the component land here too.
  // It outlives each world, which is why UiWorld clears it.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Registers the operations under the names that content bindings use. One takes an int and the
  // other nothing, so the tests can cover a binding with an argument, one without, and an argument
  // given where none is taken.
  static void Describe(TypeBuilder<StatsProbe>& t) {
    t.Method("ChooseStats", &StatsProbe::ChooseStats).Method("Retry", &StatsProbe::Retry);
  }
  void ChooseStats(int code) { Calls().push_back("ChooseStats " + std::to_string(code)); }
  void Retry() { Calls().push_back("Retry"); }
};

// A headless engine with the input and widget services, plus helpers that feed fingers and look
// widgets up by path. The engine is built from Options, so the widget types and StatsProbe are
// registered before it exists and before a scene can name them. The input state is shared by the
// process, so it is reset and given this world's screen size first. The widget service goes in
// last, because its constructor connects to the touch service.
struct UiWorld {
  explicit UiWorld(int width = 1280, int height = 720, std::string root = RAGFIGHT_TEST_CONTENT)
      : engine(Options(std::move(root))) {
    Input().Reset();
    Input().SetScreenSize(width, height);
    StatsProbe::Calls().clear();
    InstallInput(engine, "");
    ui = engine.AddSystem(std::make_unique<UiSystem>());
  }
  static EngineOptions Options(std::string root) {
    SetLogToStderr(false);
    RegisterUiTypes();
    TypeRegistry::AddComponent<StatsProbe>();
    EngineOptions o;
    o.contentRoot = std::move(root);
    return o;
  }
  void Load(const char* scene) { ASSERT_TRUE(engine.LoadSceneNow(scene)) << scene; }
  void Frame() { engine.Frame(1.0 / 60); }
  // Down, Move and Up each feed one touch event and then run a frame, so the checks that follow
  // see the state after the engine has stepped once with it.
  void Down(int finger, Vec2 p) {
    Input().Touch().FeedDown(finger, p);
    Frame();
  }
  void Move(int finger, Vec2 p) {
    Input().Touch().FeedMove(finger, p);
    Frame();
  }
  void Up(int finger, Vec2 p) {
    Input().Touch().FeedUp(finger, p);
    Frame();
  }
  // Presses and lets go at one point over two frames. Finger 5 stays clear of the ids 0 to 4 that
  // the tests hold down themselves.
  void Tap(Vec2 p) {
    Down(5, p);
    Up(5, p);
  }
  // Tries the whole path first, then splits at the first slash: "Canvas/Complete/Slot1" becomes
  // the object "Canvas" and its descendant "Complete/Slot1". A path that leads nowhere fails the
  // test and gives null, as does an object without a T, though that one fails no expectation here.
  template <class T>
  T* Get(const char* path) {
    Object* o = Object::Find(path);
    if (!o) {
      const std::string s(path);
      const size_t slash = s.find('/');
      if (Object* root = Object::Find(s.substr(0, slash))) o = root->FindChild(s.substr(slash + 1));
    }
    EXPECT_TRUE(o) << path;
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Lays out first, so a change made just before to an anchor, a scale or an inset already shows
  // in the rectangle. The path must lead to an object with a RectTransform, since the result is
  // used unchecked.
  UiRect RectOf(const char* path) {
    ui->Layout();
    return Get<RectTransform>(path)->LaidOutRect();
  }
  Engine engine;
  // Owned by the engine, so it is valid for as long as this world is.
  UiSystem* ui = nullptr;
};

// The tolerance of a thousandth of a pixel absorbs float rounding in the scaled sums.
void ExpectRect(const UiRect& r, Vec2 position, Vec2 size) {
  EXPECT_NEAR(r.position.x, position.x, 1e-3f);
  EXPECT_NEAR(r.position.y, position.y, 1e-3f);
  EXPECT_NEAR(r.size.x, size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

// Records whether each finger-down the game hears is over a control.
struct OverGuiLog {
  std::vector<bool> downs;
  int id;
  OverGuiLog() {
    // The callback holds this object's address, so the log must stay where it is while subscribed,
    // and the destructor must unsubscribe: the touch service outlives the log.
    id = Input().Touch().Subscribe(TouchInput::Event::Down, [this](const TouchFinger& f) { downs.push_back(f.isOverGui); });
  }
  ~OverGuiLog() { Input().Touch().Unsubscribe(id); }
};

// ---- layout and hit testing -----------------------------------------------------------------

TEST(UiLayout, ScalesTheReferenceLayoutToTheScreenByHeight) {
  struct Case {
    int width, height;
    Vec2 punchPos, punchSize, stickPos;
  };
  // The strike button sits 40 reference pixels from the bottom-right corner, the stick 60 from
  // the bottom-left; a wider phone keeps them in the corners at the height's scale.
  const Case cases[] = {
      {1280, 720, {1080, 520}, {160, 160}, {60, 420}},
      {2340, 1080, {2340 - 200 * 1.5f, 1080 - 200 * 1.5f}, {240, 240}, {90, 1080 - 300 * 1.5f}},
  };
  // At 2340 x 1080 the scale is 1080 / 720 = 1.5. The punch's near edges are 40 + 160 = 200 units
  // from the corner, so it starts at 2340 - 300 = 2040 across and 1080 - 300 = 780 down. The
  // stick's top is 60 + 240 = 300 units up, at 630.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    UiWorld w(c.width, c.height);
    w.Load("Hud");
    ExpectRect(w.RectOf("Canvas/LPunch"), c.punchPos, c.punchSize);
    EXPECT_NEAR(w.RectOf("Canvas/Fixed Joystick").position.x, c.stickPos.x, 1e-3f);
    EXPECT_NEAR(w.RectOf("Canvas/Fixed Joystick").position.y, c.stickPos.y, 1e-3f);
    ExpectRect(w.RectOf("Canvas/Backdrop"), {0, 0}, {float(c.width), float(c.height)});
    // The label fills its button, so the two rectangles must agree at both scales.
    ExpectRect(w.RectOf("Canvas/LPunch/Label"), c.punchPos, c.punchSize);
  }
}

// With the match at 0 the scale follows the width, 2340 / 1280 = 1.828125, where matching by
// height would give 1.5. The corner margins grow by the same factor as the sizes.
TEST(UiLayout, MatchingByWidthAndLocalScaleAboutThePivot) {
  UiWorld w(2340, 1080);
  w.Load("Hud");
  w.Get<Canvas>("Canvas")->matchWidthOrHeight = 0;
  const float k = 2340.0f / 1280.0f;
  ExpectRect(w.RectOf("Canvas/LPunch"), {2340 - 200 * k, 1080 - 200 * k}, {160 * k, 160 * k});
  // Scaling a widget keeps its pivot (the bottom-right corner) in place; children follow.
  Object* punch = Object::Find("LPunch");
  punch->transform().localScale = {0.5f, 0.5f, 1};
  // The pivot corner stays 40 units in from the screen's corner and the side shrinks from 160 to
  // 80, so the near edges move from 200 to 40 + 80 = 120 units away.
  ExpectRect(w.RectOf("Canvas/LPunch"), {2340 - 120 * k, 1080 - 120 * k}, {80 * k, 80 * k});
  ExpectRect(w.RectOf("Canvas/LPunch/Label"), {2340 - 120 * k, 1080 - 120 * k}, {80 * k, 80 * k});
}

TEST(UiHitTest, AFingerOnAControlIsOverItAndOneBesideItIsNot) {
  struct Case {
    int width, height;
    Vec2 point;
    bool over;
    const char* what;
  };
  // The unscaled punch covers (1080, 520) to (1240, 680) and the scaled one (2040, 780) to (2280,
  // 1020). The near misses are 10 pixels outside: a control this large gets no extra touch margin,
  // unlike the small one tested further down.
  const Case cases[] = {
      {1280, 720, {1160, 600}, true, "punch centre"},
      {1280, 720, {1081, 521}, true, "punch inner corner"},
      {1280, 720, {1070, 600}, false, "just left of the punch"},
      {1280, 720, {1160, 690}, false, "just below the punch"},
      {1280, 720, {180, 540}, true, "stick centre"},
      {1280, 720, {640, 360}, false, "the backdrop is no control"},
      {2340, 1080, {2160, 900}, true, "punch centre, scaled"},
      {2340, 1080, {2030, 900}, false, "left of the scaled punch"},
      {2340, 1080, {1160, 600}, false, "where the punch was unscaled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld w(c.width, c.height);
    w.Load("Hud");
    OverGuiLog log;
    // The direct query and the finger record must agree, since the game decides from the record
    // whether a touch belongs to a control or to the scene.
    EXPECT_EQ(w.ui->IsOverControl(c.point), c.over);
    w.Down(3, c.point);
    ASSERT_EQ(log.downs.size(), 1u);
    EXPECT_EQ(log.downs[0], c.over) << "the finger record the game gets";
    w.Up(3, c.point);
  }
}

// One point is tested while the things above and around it change: first the order of a covering
// canvas, then the group's touch blocking, then whether the card is active. Nothing asks for a
// layout between the steps, because the hit test lays out by itself.
TEST(UiHitTest, FrontToBackWithGroupsAndInactiveWidgets) {
  UiWorld w;
  w.Load("Cards");
  const Vec2 slot1 = w.RectOf("Canvas/Complete/Slot1").Center();
  EXPECT_EQ(w.ui->ControlAt(slot1), Object::Find("Slot1"));
  // The label inside the card is no touch target itself; touches on it reach the card's button.
  const Vec2 label = w.RectOf("Canvas/Complete/Slot1/Text").Center();
  EXPECT_EQ(w.ui->ControlAt(label), Object::Find("Slot1"));

  // A later canvas with a higher order covers it.
  Object* overlay = Object::Create("Overlay");
  auto* canvas = overlay->AddComponent<Canvas>();
  canvas->sortingOrder = 5;
  overlay->AddComponent<RectTransform>();
  Object* cover = Object::Create("Cover", overlay);
  auto* rt = cover->AddComponent<RectTransform>();
  rt->Stretch();
  // A plain picture takes no touches until it is marked as a target; with the mark it counts as a
  // control although it has no button.
  cover->AddComponent<PictureWidget>()->raycastTarget = true;
  EXPECT_EQ(w.ui->ControlAt(slot1), cover);
  canvas->sortingOrder = -5;
  EXPECT_EQ(w.ui->ControlAt(slot1), Object::Find("Slot1")) << "a lower order draws (and is touched) behind";
  // Even behind the cards the cover would still catch the point once touches pass through the
  // group, and IsOverControl would stay true. It has to be off for the checks below.
  overlay->SetActive(false);

  auto* group = w.Get<CanvasGroup>("Canvas/Complete");
  group->blocksRaycasts = false;
  EXPECT_FALSE(w.ui->IsOverControl(slot1)) << "touches pass through the group";
  group->blocksRaycasts = true;
  Object::Find("Slot1")->SetActive(false);
  EXPECT_FALSE(w.ui->IsOverControl(slot1));
  EXPECT_FALSE(w.ui->FindControlRect("Slot1"));
  ASSERT_TRUE(w.ui->FindControlRect("Slot2"));
  // Slot2 is centred 400 units right of the middle, at (1040, 360). Half of 300 x 420 taken off
  // gives a top-left corner of (890, 150).
  ExpectRect(*w.ui->FindControlRect("Slot2"), {640 + 400 - 150, 360 - 210}, {300, 420});
}

// The touch area is grown to 96 canvas units, not pixels, so at double scale it covers 192 pixels.
// The drawn rectangle keeps its own size.
TEST(UiHitTest, SmallControlsTakeTouchesOverAtLeastTheMinimumSize) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    UiWorld w(1280 * scale, 720 * scale);
    w.Load("Cards");
    RectTransform* tiny = nullptr;
    {
      Object* o = Object::Create("Tiny", Object::Find("Canvas"));
      tiny = o->AddComponent<RectTransform>();
      tiny->anchoredPosition = {500, 300};
      tiny->sizeDelta = {40, 40};
      o->AddComponent<Button>();
    }
    // Anchored y runs up and screen y down, so (500, 300) from the middle of a 1280 x 720 screen
    // is (640 + 500, 360 - 300) = (1140, 60).
    const Vec2 centre = Vec2(1140, 60) * float(scale);
    EXPECT_EQ(w.ui->ControlAt(centre + Vec2(30, 0) * float(scale)), &tiny->object()) << "outside the drawn 40, inside 96";
    // Half of 96 is 48, so 47 units from the centre still hits and the 50 tried next misses.
    EXPECT_EQ(w.ui->ControlAt(centre + Vec2(0, -47) * float(scale)), &tiny->object());
    EXPECT_FALSE(w.ui->IsOverControl(centre + Vec2(50, 0) * float(scale)));
    ExpectRect(tiny->LaidOutRect(), (Vec2(1140, 60) - Vec2(20)) * float(scale), Vec2(40) * float(scale));
  }
}

TEST(UiSafeArea, ScreenCanvasesLayOutInsideTheInsetsAndAreTouchedThere) {
  // A phone held sideways with its notch on the left and a home bar at the bottom; the layout
  // scale (1.5) still follows the whole 2340 × 1080 screen.
  UiWorld w(2340, 1080);
  w.Load("Hud");
  const float k = 1.5f;
  const UiRect stickBefore = w.RectOf("Canvas/Fixed Joystick");
  const UiRect punchBefore = w.RectOf("Canvas/LPunch");
  // Insets of zero must give the same layout as never having set them.
  w.ui->SetSafeInsets(0, 0, 0, 0);
  ExpectRect(w.RectOf("Canvas/Fixed Joystick"), stickBefore.position, stickBefore.size);
  ExpectRect(w.RectOf("Canvas/LPunch"), punchBefore.position, punchBefore.size);
  ExpectRect(w.ui->SafeRect(), {0, 0}, {2340, 1080});

  w.ui->SetSafeInsets(132, 0, 100, 63);
  // Left and right insets add up to 232, leaving 2108 across; the bottom inset leaves 1080 - 63 =
  // 1017 down.
  ExpectRect(w.ui->SafeRect(), {132, 0}, {2340 - 232, 1017});
  // The stick keeps its 60-unit margin from the safe area's bottom-left corner, and its size.
  const Vec2 stickPos(132 + 60 * k, 1017 - 300 * k);
  ExpectRect(w.RectOf("Canvas/Fixed Joystick"), stickPos, Vec2(240 * k));
  // The right edge of the safe area is 2340 - 100 = 2240, so the punch now starts at (1940, 717).
  ExpectRect(w.RectOf("Canvas/LPunch"), {2240 - 200 * k, 1017 - 200 * k}, Vec2(160 * k));
  ExpectRect(w.RectOf("Canvas/Backdrop"), {132, 0}, {2340 - 232, 1017});
  ASSERT_TRUE(w.ui->FindControlRect("Fixed Joystick"));
  ExpectRect(*w.ui->FindControlRect("Fixed Joystick"), stickPos, Vec2(240 * k));

  // Touches meet the controls where they are drawn.
  EXPECT_FALSE(w.ui->IsOverControl(stickBefore.position + Vec2(20, 20))) << "under the notch";
  // This is (572, 577), just inside the moved stick's top-right corner at (582, 567) and outside
  // the old one, which ended at 450 across.
  EXPECT_EQ(w.ui->ControlAt(stickPos + Vec2(350, 10)), Object::Find("Fixed Joystick"));
  const Vec2 centre = stickPos + Vec2(120 * k);
  w.Down(0, centre);
  // The stick's radius is 120 units, or 180 pixels at this scale, so this drag ends exactly on the
  // rim and gives full deflection.
  w.Move(0, centre + Vec2(120 * k, 0));
  EXPECT_NEAR(Input().Virtual().GetAxis("Horizontal"), 1, 1e-5f);
  w.Up(0, centre);
  // Just inside the punch's moved top-left corner: outside where it sat before.
  const Vec2 punchCorner = Vec2(2240 - 200 * k, 1017 - 200 * k) + Vec2(5);
  EXPECT_FALSE(punchBefore.Contains(punchCorner));
  w.Down(1, punchCorner);
  EXPECT_TRUE(Input().Virtual().GetButtonDown("LPunch"));
  w.Up(1, punchCorner);

  RenderFrame frame;
  // The viewport equals the screen size here, so the drawn positions can be compared with the
  // layout without a device pixel factor.
  frame.viewportWidth = 2340;
  frame.viewportHeight = 1080;
  w.ui->Draw(frame, nullptr);
  ASSERT_GE(frame.Overlay().size(), 2u);
  // The first item is the backdrop and the second is the stick's background.
  EXPECT_NEAR(frame.Overlay()[1].rect.position.x, stickPos.x, 1e-3f) << "drawn where it is touched";
  EXPECT_NEAR(frame.Overlay()[1].rect.position.y, stickPos.y, 1e-3f);

  // A canvas that ignores the safe area covers the whole screen as before.
  w.Get<Canvas>("Canvas")->ignoreSafeArea = true;
  ExpectRect(w.RectOf("Canvas/Fixed Joystick"), stickBefore.position, stickBefore.size);
  ExpectRect(w.RectOf("Canvas/Backdrop"), {0, 0}, {2340, 1080});
  w.Get<Canvas>("Canvas")->ignoreSafeArea = false;

  // Negative insets count as none; insets wider than the screen leave an empty area.
  w.ui->SetSafeInsets(-10, -5, 0, 0);
  ExpectRect(w.ui->SafeRect(), {0, 0}, {2340, 1080});
  // The insets add up to 4000 across and 1200 down, more than the screen has. The size stops at
  // zero instead of going negative, and the corner stays at the left and top insets.
  w.ui->SetSafeInsets(2000, 600, 2000, 600);
  ExpectRect(w.ui->SafeRect(), {2000, 600}, {0, 0});
  EXPECT_FALSE(w.ui->IsOverControl({1000, 500}));
}

// ---- stick and strike buttons ---------------------------------------------------------------

TEST(UiJoystick, DraggingFeedsTheAxesAndLettingGoCentresIt) {
  UiWorld w;
  w.Load("Hud");
  auto* stick = w.Get<FixedJoystick>("Canvas/Fixed Joystick");
  auto* knob = w.Get<RectTransform>("Canvas/Fixed Joystick/Handle");
  // A reference to the widget's own picture field, so it must not be used after the widget is
  // gone.
  const auto& knobPicture = w.Get<PictureWidget>("Canvas/Fixed Joystick/Handle")->sprite;
  ASSERT_TRUE(knobPicture) << "pictures load from PNG files of the content";
  EXPECT_EQ(knobPicture->size, glm::ivec2(4, 2));
  // Background 240 units at (60, 420)-(300, 660): centre (180, 540), radius 120.
  struct Step {
    Vec2 at;
    float h, v;
  };
  // Each axis is the distance from the centre divided by 120: (120, 540) is 60 to the left, so
  // -0.5. The vertical axis points up while screen y runs down, so (180, 420) gives +1. The last
  // point is about 5 pixels off, some 4% of the radius, and must read as exactly centred.
  const Step steps[] = {
      {{180, 540}, 0, 0}, {{300, 540}, 1, 0}, {{120, 540}, -0.5f, 0}, {{180, 420}, 0, 1},
      {{600, 540}, 1, 0},   // past the rim: full deflection
      {{185, 541}, 0, 0},   // inside the dead zone
  };
  w.Down(0, steps[0].at);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.at.x) + "," + std::to_string(s.at.y));
    w.Move(0, s.at);
    EXPECT_NEAR(stick->Horizontal(), s.h, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), s.v, 1e-5f);
    EXPECT_NEAR(Input().Virtual().GetAxis("Horizontal"), s.h, 1e-5f);
    EXPECT_NEAR(Input().Virtual().GetAxis("Vertical"), s.v, 1e-5f);
  }
  w.Move(0, {120, 540});
  // The handle moves by the deflection times the radius, -0.5 * 120 = -60 units. Letting go must
  // bring both the axis and the handle back to zero.
  EXPECT_NEAR(knob->anchoredPosition.x, -60, 1e-4f);
  w.Up(0, {120, 540});
  EXPECT_EQ(Input().Virtual().GetAxis("Horizontal"), 0);
  EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0));

  // Hiding the controls mid-drag lets go of the stick.
  w.Down(1, {300, 540});
  EXPECT_EQ(Input().Virtual().GetAxis("Horizontal"), 1);
  Object::Find("Fixed Joystick")->SetActive(false);
  // Checked without running a frame: the axis must be released by the hiding itself, or the
  // fighter would keep walking with no control on the screen.
  EXPECT_EQ(Input().Virtual().GetAxis("Horizontal"), 0);
  // The finger no longer holds anything, so its late release must be accepted quietly.
  w.Up(1, {300, 540});
}

// At scale 2 the background is 480 pixels wide, so a quarter of it is 120 pixels, or 60 canvas
// units. The axis reads -0.5 and the handle moves by 60, not by the 120 pixels the finger
// travelled.
TEST(UiJoystick, HandleTravelIsInCanvasUnitsOnAScaledScreen) {
  UiWorld w(2560, 1440);
  w.Load("Hud");
  const UiRect bg = w.RectOf("Canvas/Fixed Joystick");
  w.Down(0, bg.Center());
  w.Move(0, bg.Center() + Vec2(-bg.size.x / 4, 0));
  EXPECT_NEAR(w.Get<FixedJoystick>("Canvas/Fixed Joystick")->Horizontal(), -0.5f, 1e-5f);
  EXPECT_NEAR(w.Get<RectTransform>("Canvas/Fixed Joystick/Handle")->anchoredPosition.x, -60, 1e-4f);
  w.Up(0, bg.Center());
}

// The virtual button is held as long as one finger remains on the control, and a finger keeps its
// hold after sliding off it. An ordinary button differs: there, sliding off ends the pressed state
// and lifting elsewhere gives no click.
TEST(UiStrikeButton, HoldsItsVirtualButtonWhileTouched) {
  UiWorld w;
  w.Load("Hud");
  TraceCapture trace;
  w.Down(2, {1160, 600});
  EXPECT_TRUE(Input().Virtual().GetButtonDown("LPunch"));
  EXPECT_TRUE(w.Get<Button>("Canvas/LPunch")->IsPressed());
  ASSERT_EQ(trace.OfType("click").size(), 1u) << "a strike acts on touch";
  EXPECT_EQ(trace.OfType("click")[0]["control"], "LPunch");
  w.Down(4, {1100, 550});  // a second finger on it
  w.Up(2, {1160, 600});
  // The second finger must not count as a new press of the virtual button, and lifting the first
  // must not release it.
  EXPECT_FALSE(Input().Virtual().GetButtonDown("LPunch"));
  EXPECT_TRUE(Input().Virtual().GetButton("LPunch")) << "still held by the other finger";
  w.Move(4, {900, 300});  // sliding off keeps the hold
  EXPECT_TRUE(Input().Virtual().GetButton("LPunch"));
  w.Up(4, {900, 300});
  EXPECT_FALSE(Input().Virtual().GetButton("LPunch"));
  // Each finger that lands traces a click of its own, so two touches give two, even though the
  // button was held throughout.
  EXPECT_EQ(trace.OfType("click").size(), 2u);
}

// ---- rich text ------------------------------------------------------------------------------

TEST(RichText, ParseTable) {
  const Color white(1, 1, 1, 1);
  const Color orange(1, 165 / 255.0f, 0, 1);
  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
  struct Case {
    const char* text;
    std::vector<RichTextSpan> spans;
    const char* plain;
  };
  // The base style is white at size 24. A plain size is absolute, a percentage scales the base
  // (150% gives 36), and a signed size adds to the enclosing one: +6 gives 30, then -10 inside it
  // gives 20. The first case closes its tags in crossed order and must still parse. Three hex
  // digits are doubled, so #f00 is full red, and a fourth pair is the opacity: 80 is 128 / 255.
  const Case cases[] = {
      {"LEVEL <color=orange><size=35>7</color></size>", {{"LEVEL ", white, 24}, {"7", orange, 35}}, "LEVEL 7"},
      {"<color=#ff0000>R</color>G", {{"R", red, 24}, {"G", white, 24}}, "RG"},
      {"<color=#00ff0080>half</color>", {{"half", Color(0, 1, 0, 128 / 255.0f), 24}}, "half"},
      {"<color=#f00>r</color>", {{"r", red, 24}}, "r"},
      {"<COLOR=Orange>o</COLOR>", {{"o", orange, 24}}, "o"},
      {"<color=\"yellow\">y", {{"y", yellow, 24}}, "y"},
      {"<size=150%>big</size>", {{"big", white, 36}}, "big"},
      {"<size=+6>a<size=-10>b</size></size>", {{"a", white, 30}, {"b", white, 20}}, "ab"},
      {"one\ntwo", {{"one\ntwo", white, 24}}, "one\ntwo"},
      {"<color=red><color=blue>b</color>r</color>w", {{"b", blue, 24}, {"r", red, 24}, {"w", white, 24}}, "brw"},
      {"<b>B</b> <i>I</i>", {{"B", white, 24, true}, {" ", white, 24}, {"I", white, 24, false, true}}, "B I"},
      // Not understood: stays as written.
      {"<color=nope>x</color>", {{"<color=nope>x</color>", white, 24}}, "<color=nope>x</color>"},
      {"</size>oops", {{"</size>oops", white, 24}}, "</size>oops"},
      {"<size=0>x", {{"<size=0>x", white, 24}}, "<size=0>x"},
      {"1 < 2 > 0", {{"1 < 2 > 0", white, 24}}, "1 < 2 > 0"},
      {"<color=red>open", {{"open", red, 24}}, "open"},
      {"a<", {{"a<", white, 24}}, "a<"},
      {"", {}, ""},
  };
  // Also parsed one after another into one list, as a label reparses over its old spans.
  std::vector<RichTextSpan> reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto spans = ParseRichText(c.text, white, 24);
    // The list still holds the previous case's spans. The result must equal a fresh parse even
    // when the new text has fewer spans, or none as in the last case.
    ParseRichText(c.text, white, 24, reused);
    EXPECT_EQ(reused, spans);
    // Must stop the test on a mismatch, since the loop below indexes the expected spans by the
    // parsed count.
    ASSERT_EQ(spans.size(), c.spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(spans[i].text, c.spans[i].text);
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(spans[i].color[ch], c.spans[i].color[ch], 1e-6f);
      EXPECT_FLOAT_EQ(spans[i].size, c.spans[i].size);
      EXPECT_EQ(spans[i].bold, c.spans[i].bold);
      EXPECT_EQ(spans[i].italic, c.spans[i].italic);
    }
    // Stripping removes the tags that were understood and keeps the others as text, so it has to
    // agree with the parser about which are which.
    EXPECT_EQ(StripRichText(c.text), c.plain);
  }
}

// The text and the rich text switch are plain fields with no setter to announce a change, so Spans
// has to notice by itself that its result is out of date. Keeping the old spans would leave the
// old level number on the card.
TEST(RichText, LabelsReparseWhenTheirTextChanges) {
  UiWorld w;
  w.Load("Cards");
  auto* label = w.Get<Text>("Canvas/Complete/Slot1/Text");
  ASSERT_EQ(label->Spans().size(), 2u);
  label->text = "LEVEL <color=orange><size=35>8</color></size>";
  ASSERT_EQ(label->Spans().size(), 2u);
  EXPECT_EQ(label->Spans()[1].text, "8");
  EXPECT_EQ(label->PlainText(), "LEVEL 8");
  label->richText = false;
  ASSERT_EQ(label->Spans().size(), 1u);
  // With rich text off the tags are no longer read: one span carries the whole string, brackets
  // included.
  EXPECT_EQ(label->Spans()[0].text, label->text);
}

// ---- buttons bound in content ---------------------------------------------------------------

TEST(UiButton, ContentBindingCallsTheOperationWithItsArgumentOnATap) {
  UiWorld w;
  w.Load("Cards");
  TraceCapture trace;
  std::vector<std::string> heard;
  // A listener added in code must run beside the binding from the content, not replace it, so one
  // tap has to reach both.
  w.Get<Button>("Canvas/Complete/Slot1")->AddListener([&] { heard.push_back("listener"); });

  w.Tap(w.RectOf("Canvas/Complete/Slot1").Center());
  EXPECT_EQ(StatsProbe::Calls(), (std::vector<std::string>{"ChooseStats 1"}));
  EXPECT_EQ(heard.size(), 1u);
  ASSERT_EQ(trace.OfType("click").size(), 1u);
  EXPECT_EQ(trace.OfType("click")[0]["control"], "Slot1");

  w.Tap(w.RectOf("Canvas/Complete/Home").Center());
  EXPECT_EQ(StatsProbe::Calls().back(), "Retry");

  // Not interactable (a card still spinning): no call, but the touch is still on a control.
  StatsProbe::Calls().clear();
  w.Get<Button>("Canvas/Complete/Slot2")->interactable = false;
  const Vec2 slot2 = w.RectOf("Canvas/Complete/Slot2").Center();
  // A disabled button still swallows the touch, so a tap on it does not fall through to the game
  // behind the panel.
  EXPECT_TRUE(w.ui->IsOverControl(slot2));
  w.Tap(slot2);
  // A group that is not interactable disables every button in it.
  w.Get<CanvasGroup>("Canvas/Complete")->interactable = false;
  w.Tap(w.RectOf("Canvas/Complete/Slot0").Center());
  w.Get<CanvasGroup>("Canvas/Complete")->interactable = true;
  // Pressed on a card and let go elsewhere: no click.
  w.Down(1, w.RectOf("Canvas/Complete/Slot0").Center());
  w.Move(1, {640, 700});
  w.Up(1, {640, 700});
  EXPECT_TRUE(StatsProbe::Calls().empty());
  // Slid off and back on before letting go: a click.
  w.Down(1, w.RectOf("Canvas/Complete/Slot0").Center());
  w.Move(1, {640, 700});
  // Sliding off ends the pressed look but not the finger's tie to the button, which is what lets
  // the click go through once it slides back.
  EXPECT_FALSE(w.Get<Button>("Canvas/Complete/Slot0")->IsPressed());
  w.Move(1, w.RectOf("Canvas/Complete/Slot0").Center());
  w.Up(1, w.RectOf("Canvas/Complete/Slot0").Center());
  EXPECT_EQ(StatsProbe::Calls(), (std::vector<std::string>{"ChooseStats 0"}));
}

TEST(UiButton, ABindingFollowsItsTargetIntoACopy) {
  UiWorld w;
  w.Load("Cards");
  // A copy of the manager with the panel below it: the copy's buttons call the copy.
  Object* manager = Object::Find("GameManager");
  Object* canvas = Object::Find("Canvas");
  // The panel has to sit below the manager so that the binding and its target are copied together;
  // the copied binding can then point at the copied manager.
  canvas->SetParent(manager);
  Object* copy = Object::Instantiate(*manager);
  canvas->SetActive(false);
  Button* copied = copy->FindChild("Canvas/Complete/Slot2")->GetComponent<Button>();
  ASSERT_EQ(copied->onClick.size(), 1u);
  // Both managers write to the same call list, so the list alone cannot tell them apart. This
  // check on the target does.
  EXPECT_EQ(copied->onClick[0].target.Get(), copy);
  copied->Click();
  EXPECT_EQ(StatsProbe::Calls(), (std::vector<std::string>{"ChooseStats 2"}));
  // A target destroyed later is reported, not called.
  Object::Destroy(copy->GetComponent<StatsProbe>());
  w.Frame();
  LogCapture log;
  copied->Click();
  EXPECT_TRUE(log.Contains("Button \"Slot2\": \"GameManager\" has no operation ChooseStats"));
}

// Each case writes a one-scene content folder with a faulty binding, expects the load to fail and
// looks for the reason in the log. The paths read /objects/1/components/1 because the button is
// the second component of the second object.
TEST(UiButton, BadBindingsAreRefusedNamingTheFileAndField) {
  struct Case {
    const char* binding;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"target": "GameManager", "method": "ChooseStatz"})",
       "at /objects/1/components/1/onClick/0/method: \"GameManager\" has no operation \"ChooseStatz\""},
      {R"({"target": "GameManager", "method": "Retry", "arg": 2})",
       "at /objects/1/components/1/onClick/0/arg: Retry takes no argument"},
      {R"({"target": "Nobody", "method": "Retry"})", "at /objects/1/components/1/onClick/0/target: no object at \"Nobody\""},
      {R"({"target": "GameManager", "method": "Retry", "args": 2})",
       "at /objects/1/components/1/onClick/0/args: a click binding has no field \"args\""},
      {R"({"target": "GameManager", "component": "Canvas", "method": "Retry"})",
       "Canvas on \"GameManager\" has no operation \"Retry\""},
      {R"({"target": "GameManager"})", "a click binding needs a \"method\""},
  };
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path root = fs::temp_directory_path() / ("ragfight_ui_" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << R"({"scenes": ["Bad"]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    // The stream is a temporary that closes at the end of the statement, so the whole scene is on
    // disk before the engine loads it. Each case overwrites the last.
    std::ofstream(root / "scenes/Bad.json")
        << R"({"objects": [{"name": "GameManager", "components": [{"type": "StatsProbe"}]},
                           {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [)"
        << c.binding << "]}]}]}";
    UiWorld w(1280, 720, root.string());
    LogCapture log;
    EXPECT_FALSE(w.engine.LoadSceneNow("Bad"));
    EXPECT_TRUE(log.Contains(std::string("Content error in scenes/Bad.json ") + c.expected) ||
                log.Contains(c.expected))
        << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
  fs::remove_all(root);
}

// ---- sliders --------------------------------------------------------------------------------

TEST(UiSlider, ValueMapsIntoTheRangeAndTheFill) {
  struct Case {
    float min, max, value;
    bool whole;
    float expected, fraction;
  };
  // The value is held inside the range, and the fraction is its place in it: 0 in -10..10 is 0.5.
  // An empty range, 50..50, must give 0 rather than divide by zero. With whole numbers 3.6 becomes
  // 4 before the fraction is taken, hence 0.4 and not 0.36.
  const Case cases[] = {
      {0, 100, 40, false, 40, 0.4f},    {0, 100, 150, false, 100, 1},   {0, 100, -5, false, 0, 0},
      {-10, 10, 0, false, 0, 0.5f},     {50, 50, 50, false, 50, 0},     {0, 10, 3.6f, true, 4, 0.4f},
      {0, 250, 250, false, 250, 1},  // a maximum raised above the old one before the value
  };
  UiWorld w;
  w.Load("Bars");
  auto* bar = w.Get<Slider>("Fighter/Player/healthBar");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " = " + std::to_string(c.value));
    bar->wholeNumbers = c.whole;
    // The minimum first drops far below every case, so the new maximum never lands under the
    // minimum left by the previous case, as 10 would after 50..50. The value goes in last, when
    // the range it is held to is final.
    bar->SetMinValue(-1000);
    bar->SetMaxValue(c.max);
    bar->SetMinValue(c.min);
    bar->SetValue(c.value);
    EXPECT_FLOAT_EQ(bar->Value(), c.expected);
    EXPECT_FLOAT_EQ(bar->NormalizedValue(), c.fraction);
    // The fill spans that fraction of the 200-unit bar.
    EXPECT_NEAR(w.RectOf("Fighter/Player/healthBar/Fill").size.x, 200 * c.fraction, 1e-3f);
  }
  bar->wholeNumbers = false;
  bar->SetMaxValue(100);
  bar->SetValue(80);
  bar->SetMaxValue(50);
  EXPECT_FLOAT_EQ(bar->Value(), 50) << "a lower maximum pulls the value down";
  // A value that is not a number must be ignored; once stored it would spread into the fill's
  // rectangle.
  bar->SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(bar->Value(), 50);
  bar->direction = SliderDirection::RightToLeft;
  // 25 in 0..50 is half of the 200-unit bar. Filling from the right, the fill starts at 100 and is
  // 100 wide.
  bar->SetValue(25);
  const UiRect fill = w.RectOf("Fighter/Player/healthBar/Fill");
  EXPECT_NEAR(fill.position.x, 100, 1e-3f);
  EXPECT_NEAR(fill.size.x, 100, 1e-3f);
}

// No setter is called here, so the values seen are those the sliders settle on while the scene
// loads. The fill must match as well: 40 out of 100 on a 200-unit bar is 80 units.
TEST(UiSlider, AuthoredValuesAreClampedOnCreation) {
  UiWorld w;
  w.Load("Bars");
  auto* stamina = w.Get<Slider>("Fighter/Player/healthBar/staminaBar");
  EXPECT_FLOAT_EQ(stamina->Value(), 50);
  auto* health = w.Get<Slider>("Fighter/Player/healthBar");
  EXPECT_FLOAT_EQ(health->Value(), 40);
  EXPECT_NEAR(w.RectOf("Fighter/Player/healthBar/Fill").size.x, 80, 1e-3f);
}

// ---- group opacity and drawing --------------------------------------------------------------

TEST(UiDraw, GroupOpacityMultipliesDownTheTree) {
  UiWorld w;
  w.Load("Cards");
  w.Get<CanvasGroup>("Canvas/Complete")->alpha = 0.5f;
  Object::Find("Slot1")->AddComponent<CanvasGroup>()->alpha = 0.4f;
  // The label has no group of its own and takes the product of those above it, 0.5 * 0.4 = 0.2.
  // Slot0 and Slot2 are under the outer group alone and stay at 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*Object::Find("Slot1")->FindChild("Text")), 0.2f);

  RenderFrame frame;
  // Without a renderer no pictures or fonts are resolved, yet the widgets are laid out and their
  // items appended, which is enough to check order and opacity.
  w.ui->Draw(frame, nullptr);
  // Slot0, Slot1, its label, Slot2, Home: in tree order.
  const auto& items = frame.Overlay();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_FLOAT_EQ(items[0].rect.opacity, 0.5f);
  EXPECT_FLOAT_EQ(items[1].rect.opacity, 0.2f);
  ASSERT_EQ(items[2].kind, OverlayKind::Text);
  EXPECT_FLOAT_EQ(items[2].text.opacity, 0.2f);
  EXPECT_FLOAT_EQ(items[3].rect.opacity, 0.5f);

  // The label's spans go through with their colours.
  const auto spans = frame.Spans(items[2]);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].text, "+10");
  EXPECT_FLOAT_EQ(spans[0].color.g, 165 / 255.0f);
  EXPECT_EQ(spans[1].text, " Attack");

  // Fully transparent: nothing drawn, though the panel still takes touches until hidden.
  w.Get<CanvasGroup>("Canvas/Complete")->alpha = 0;
  // Draw appends to the frame, so the items of the first pass must go before the empty check can
  // mean anything.
  frame.Clear();
  w.ui->Draw(frame, nullptr);
  EXPECT_TRUE(frame.Overlay().empty());
  // Opacity does not decide who takes touches; a faded panel blocks them until it is hidden or its
  // group lets them through.
  EXPECT_TRUE(w.ui->IsOverControl(w.RectOf("Canvas/Complete/Slot0").Center()));
}

TEST(UiDraw, ButtonStateTintsItsPictureAndSpritesResolveThroughTheRenderer) {
  UiWorld w;
  w.Load("Cards");
  auto* picture = w.Get<PictureWidget>("Canvas/Complete/Slot0");
  picture->color = {0.5f, 0.5f, 0.5f, 1};
  w.Get<Button>("Canvas/Complete/Slot0")->interactable = false;
  picture->sprite = Resources::Load<Picture>("UI/dot");
  ASSERT_TRUE(picture->sprite);
  picture->preserveAspect = true;
  // The null renderer draws nothing but still hands out picture handles, so a non-zero handle
  // shows that the picture was resolved through it.
  auto renderer = CreateNullRenderer();
  RenderFrame frame;
  w.ui->Draw(frame, renderer.get());
  const OverlayItem& item = frame.Overlay()[0];
  ASSERT_EQ(item.kind, OverlayKind::Sprite);
  EXPECT_NE(item.sprite.sprite, 0u);
  // The button multiplies its state tint into the picture's own colour, 0.5 * 0.6 = 0.3, instead
  // of replacing it.
  EXPECT_FLOAT_EQ(item.sprite.tint.r, 0.5f * 0.6f) << "gray card times the disabled tint";
  // A 2:1 picture fitted into the 300 × 420 card: 300 × 150, centred.
  EXPECT_NEAR(item.sprite.size.x, 300, 1e-3f);
  EXPECT_NEAR(item.sprite.size.y, 150, 1e-3f);
  EXPECT_NEAR(item.sprite.position.y, 360 - 75, 1e-3f);
}

// The input system's screen and the renderer's viewport can differ in pixels. Layout and touches
// stay in screen pixels, and the factor between the two, here 1280 / 640 = 2, is applied while
// drawing. The 300-unit card is 150 pixels in the layout and 300 in the frame.
TEST(UiDraw, DevicePixelsScaleTheScreenLayout) {
  UiWorld w(640, 360);
  w.Load("Cards");
  RenderFrame frame;
  frame.viewportWidth = 1280;
  frame.viewportHeight = 720;
  w.ui->Draw(frame, nullptr);
  ASSERT_FALSE(frame.Overlay().empty());
  // Laid out for a 640 × 360 screen (scale 0.5), drawn into twice the pixels.
  EXPECT_NEAR(frame.Overlay()[0].rect.size.x, 300, 1e-3f);
  EXPECT_NEAR(w.RectOf("Canvas/Complete/Slot0").size.x, 150, 1e-3f);
}

// ---- world-space canvases -------------------------------------------------------------------

TEST(UiWorldCanvas, ABarHangsAtItsAnchored3DPositionAndTakesNoTouches) {
  UiWorld w;
  w.Load("Bars");
  auto* rt = w.Get<RectTransform>("Fighter/Player/healthBar");
  // The bar carries its own world canvas, so there is no parent rectangle to anchor to: its
  // anchored position is its local position, depth included.
  ASSERT_TRUE(rt->IsLayoutRoot());
  rt->SetAnchoredPosition3D({0, 0, 1.7f});
  EXPECT_EQ(Object::Find("healthBar")->transform().localPosition, Vec3(0, 0, 1.7f));
  EXPECT_EQ(rt->AnchoredPosition3D(), Vec3(0, 0, 1.7f));

  RenderFrame frame;
  w.ui->Draw(frame, nullptr);
  ASSERT_EQ(frame.WorldCanvases().size(), 1u);
  // Maps canvas units, counted from the bar's top-left corner, into the world. The bar is 200 x 30
  // units, so (100, 15) is its centre and half its height is 15 * 0.01 = 0.15 m.
  const Mat4& m = frame.WorldCanvases()[0].canvasToWorld;
  // The bar's centre (its pivot) sits at the fighter plus the anchored position; 200 units
  // wide at 0.01 m each is 2 m.
  const Vec3 centre = Vec3(m * Vec4(100, 15, 0, 1));
  EXPECT_NEAR(glm::distance(centre, Vec3(2, 0, 1.7f)), 0, 1e-5f);
  const Vec3 left = Vec3(m * Vec4(0, 15, 0, 1));
  EXPECT_NEAR(glm::distance(left, Vec3(1, 0, 1.7f)), 0, 1e-5f);
  const Vec3 top = Vec3(m * Vec4(100, 0, 0, 1));
  EXPECT_NEAR(top.y, 0.15f, 1e-5f) << "canvas y runs down, world y up";
  // Canvas 0 means the screen, and world canvases count from 1 in the order they were added, so
  // the single bar here is 1.
  for (const OverlayItem& item : frame.Overlay()) EXPECT_EQ(item.canvas, 1u);
  EXPECT_EQ(frame.Overlay().size(), 2u) << "the bar's back and its fill";

  EXPECT_FALSE(w.ui->IsOverControl({640, 360}));
  // A control's rectangle is given in screen pixels and a world widget is laid out in its canvas's
  // units, so the look-up must not return one.
  EXPECT_FALSE(w.ui->FindControlRect("healthBar"));
}

// ---- content --------------------------------------------------------------------------------

TEST(UiDraw, WidgetsJoinTheRenderSystemsFrame) {
  UiWorld w;
  w.Load("Bars");
  RenderOptions options;
  RenderSystem* render = InstallRender(w.engine, options);
  ASSERT_TRUE(render->Headless());
  w.Frame();
  // The second frame is the telling one: if the service joined the overlay passes again each
  // frame, the bar's two items would show up twice.
  w.Frame();
  // The widgets join the frame once, as the render system's overlay pass.
  const RenderFrame& frame = render->LastFrame();
  ASSERT_EQ(frame.WorldCanvases().size(), 1u);
  EXPECT_EQ(frame.Overlay().size(), 2u);
  EXPECT_EQ(render->FramesDrawn(), 2);
}

TEST(UiInput, ScriptedClicksFindControlsByName) {
  UiWorld w;
  w.Load("Cards");
  auto script = InputScript::Parse(R"({"entries": [{"frame": 3, "type": "click", "control": "Slot2"}]})", "t.json");
  // Stops the test if the script did not parse, since the next line moves it out of the optional.
  ASSERT_TRUE(script.script) << script.error;
  Input().AttachScript(std::move(*script.script));
  // The click is due on frame 3; six frames leave room for the press and the release that make up
  // a tap.
  for (int i = 0; i < 6; ++i) w.Frame();
  // The input system outlives this world, so a script left attached could play on into the next
  // test.
  Input().DetachScript();
  EXPECT_EQ(StatsProbe::Calls(), (std::vector<std::string>{"ChooseStats 2"}));
}

}  // namespace
}  // namespace rf
