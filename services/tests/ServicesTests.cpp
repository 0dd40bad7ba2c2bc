// The services headless: the sound pool's choice of source and pitch, the camera follow, the
// billboard, the head follower and the icon list.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Trace.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraMath.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/UiTypes.h"
#include "services/AudioManager.h"
#include "services/CameraFollow.h"
#include "services/IconPreview.h"
#include "services/ServiceTypes.h"

namespace rf {
namespace {

// Gives every test its own engine with audio installed and the "Services" scene loaded, so pool
// state, camera place and static slots do not carry over between tests or between cases of one
// table.
struct ServiceWorld {
  ServiceWorld() : engine(Options()) {
    InstallAudio(engine);
    EXPECT_TRUE(engine.LoadSceneNow("Services"));
  }
  // Runs as the argument of the engine's constructor, so the types are registered before the
  // engine exists and before the scene that uses them is loaded. Each world calls it again in the
  // same process, so the registrations must bear being repeated.
  static EngineOptions Options() {
    SetLogToStderr(false);
    RegisterAudioTypes();
    RegisterUiTypes();
    RegisterServiceTypes();
    EngineOptions o;
    o.contentRoot = RAGFIGHT_SERVICES_TEST_CONTENT;
    return o;
  }
  void Frame(double dt = 1.0 / 60) { engine.Frame(dt); }
  // Dereferences the static slot without a check. It holds a manager only while a scene that has
  // one is loaded, so don't call this after loading "Other".
  AudioManager& Sfx() { return *AudioManager::audioManager; }
  AudioSource& Source(int i) { return *Sfx().audioSource[i].Get(); }
  Engine engine;
};

// The pool takes the first free source and sets its pitch; with all busy it stacks the sound on
// the last source at the pitch that source already has (1.5 in the scene).
TEST(AudioManager, PoolPicksTheFirstFreeSourceElseTheLast) {
  // busy lists the source indexes to occupy first. play is a member pointer, so one loop can drive
  // different sound methods. The pitch bounds are inclusive, and equal where the pitch must be
  // fixed.
  struct Case {
    const char* name;
    std::vector<int> busy;
    void (AudioManager::*play)();
    const char* category;
    const char* source;
    float minPitch, maxPitch;
  };
  const Case cases[] = {
      {"all free", {}, &AudioManager::PlayHit, "hit", "AudioManager#0", 1, 1},
      {"first busy", {0}, &AudioManager::PlayHit, "hit", "AudioManager#1", 1, 1},
      {"first busy, random pitch", {0}, &AudioManager::PlayBlock, "block", "AudioManager#1", 1, 1.29f},
      {"two busy: the third is free and its pitch is reset", {0, 1}, &AudioManager::PlayHit, "hit",
       "AudioManager#2", 1, 1},
      {"all busy, random pitch kept", {0, 1, 2}, &AudioManager::PlaySamsak, "samsak", "AudioManager#2", 1.5f, 1.5f},
      {"all busy", {0, 1, 2}, &AudioManager::PlayClick, "click", "AudioManager#2", 1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceWorld w;
    w.Frame();
    ASSERT_NE(AudioManager::audioManager, nullptr);
    ASSERT_EQ(w.Sfx().audioSource.size(), 3u);
    auto hum = Resources::Load<AudioClip>("Sounds/long");
    // No frame runs between this and the call under test, so the long clip is still playing and
    // the source counts as busy. The trace opens afterwards, which leaves the tested call as the
    // one sound it should hold.
    for (int i : c.busy) w.Source(i).PlayOneShot(hum);
    TraceCapture trace;
    (w.Sfx().*c.play)();
    const auto sounds = trace.OfType("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["category"], c.category);
    EXPECT_EQ(sounds[0]["source"], c.source);
    const float pitch = sounds[0]["pitch"].get<float>();
    EXPECT_GE(pitch, c.minPitch - 1e-4f);
    EXPECT_LE(pitch, c.maxPitch + 1e-4f);
  }
}

TEST(AudioManager, RandomPitchIsInHundredthsUpTo129AndClipsAreDrawnFromTheCategory) {
  ServiceWorld w;
  w.Frame();
  TraceCapture trace;
  // Frees the whole pool after each sound. Without it the next call would find source 0 busy and
  // move on to another, and the source check below would fail.
  auto stopAll = [&] {
    for (int s = 0; s < 3; ++s) w.Source(s).Stop();
  };
  // The number of rounds matters because every pitch step must turn up. If the 30 steps are
  // equally likely, 300 draws miss a given one with a chance of about 0.004 percent, and miss at
  // least one with about 0.1 percent. Far fewer rounds would make the test fail by chance.
  for (int i = 0; i < 300; ++i) {
    w.Sfx().PlayBlock();
    stopAll();
    w.Sfx().PlayHit();
    stopAll();
  }
  std::set<int> hundredths;
  std::set<std::string> blockClips, hitClips;
  for (const auto& e : trace.OfType("sound")) {
    const double pitch = e["pitch"].get<double>();
    EXPECT_EQ(e["source"], "AudioManager#0") << "every source was free";
    if (e["category"] == "block") {
      // Rounds instead of truncating: a pitch of 1.29 held as a float can give 28.99..., which a
      // plain cast would turn into 28. The check after it then proves that the pitch really lies
      // on a hundredth.
      const int h = static_cast<int>(std::lround((pitch - 1) * 100));
      EXPECT_NEAR(pitch, 1 + h / 100.0, 1e-3);
      hundredths.insert(h);
      blockClips.insert(e["clip"].get<std::string>());
    } else {
      EXPECT_DOUBLE_EQ(pitch, 1.0);
      hitClips.insert(e["clip"].get<std::string>());
    }
  }
  ASSERT_FALSE(hundredths.empty());
  // The set is sorted, so its ends are the lowest and highest step. Together with a size of 30
  // they prove that each whole step from 0 to 29 was drawn.
  EXPECT_EQ(*hundredths.begin(), 0);
  EXPECT_EQ(*hundredths.rbegin(), 29);
  EXPECT_EQ(hundredths.size(), 30u);
  EXPECT_EQ(blockClips, (std::set<std::string>{"Sounds/tick", "Sounds/knock"}));
  EXPECT_EQ(hitClips, (std::set<std::string>{"Sounds/tick"})) << "a category of one clip always plays it";
}

TEST(AudioManager, AnEmptyCategoryPlaysNothingAndTheSlotClearsWithTheScene) {
  ServiceWorld w;
  w.Frame();
  TraceCapture trace;
  w.Sfx().PlayDead();
  EXPECT_TRUE(trace.OfType("sound").empty());
  // The manager goes away with its scene, so the static slot must be emptied too, or later callers
  // would follow a dangling pointer.
  ASSERT_TRUE(w.engine.LoadSceneNow("Other"));
  EXPECT_EQ(AudioManager::audioManager, nullptr);
}

// Only the target's x is followed, by the fraction "frame time" (at most 1) of the gap per frame.
TEST(CameraFollow, ClosesTheClampedFrameTimeOfTheGapEachFrame) {
  struct Case {
    double dt;
    int frames;
    Vec3 offset;
    Vec3 expected;
  };
  // The camera starts at x 0 and the target stands at x 6. With dt 0.1 the first frame covers 0.6
  // and the second a tenth of the remaining 5.4, giving 1.14. After three frames 0.9 cubed, or
  // 0.729, of the gap is left. A dt of 2.5 counts as 1, so the camera lands on the target and does
  // not overshoot.
  const Case cases[] = {
      {0.1, 1, {0, 0, 0}, {0.6f, 2, -10}},
      {0.1, 2, {0, 0, 0}, {0.6f + 0.54f, 2, -10}},
      {1.0, 1, {0, 0, 0}, {6, 2, -10}},
      {2.5, 1, {0, 0, 0}, {6, 2, -10}},
      {1.0, 1, {1, 0, 0}, {7, 2, -10}},
      {0.1, 3, {0, 1, 0}, {6 - 6 * 0.729f, 2.3f, -10}},  // y drifts by offset.y × t every frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << " frames " << c.frames);
    ServiceWorld w;
    Object* camera = Object::FindWithTag("MainCamera");
    camera->GetComponent<CameraFollow>()->offset = c.offset;
    for (int i = 0; i < c.frames; ++i) w.Frame(c.dt);
    const Vec3 p = camera->transform().Position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  }
}

// Across the ground, at the camera's own turn: the first framed object stands frameDistance along
// the view, those after it are brought into the picture with it, and one that would pull the
// camera back past maxDistance is left out with everything after it.
TEST(CameraFollow, AcrossTheGroundFramesWhatFitsInOrder) {
  // framed is the order handed to the follower and inView the part of it that must be visible.
  // sameAs must name a case listed earlier, because places are recorded as the loop goes.
  struct Case {
    const char* name;
    std::vector<const char*> framed;
    std::vector<const char*> inView;
    const char* sameAs;  // a case whose camera place this one must share
  };
  const Case cases[] = {
      {"alone", {"Target"}, {"Target"}, nullptr},
      {"with a near one", {"Target", "Head"}, {"Target", "Head"}, nullptr},
      {"a far third drops out", {"Target", "Head", "Bar"}, {"Target", "Head"}, "with a near one"},
      {"a far second drops the third too", {"Target", "Bar", "Head"}, {"Target"}, "alone"},
  };
  std::map<std::string, Vec3> placed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceWorld w;
    w.engine.AddSystem(std::make_unique<UiSystem>());  // the screen the framing fills
    Object* cam = Object::FindWithTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    cam->transform().SetRotation(EulerDegrees({24, 20, 0}));
    auto* follow = cam->GetComponent<CameraFollow>();
    follow->followGround = true;
    follow->frameDistance = 6;
    follow->maxDistance = 13;
    // The first target stands at the origin, so the negated camera position is the vector from
    // camera to target, and its dot product with the view direction is the target's depth.
    Object::Find("Target")->transform().SetPosition({0, 0, 0});
    Object::Find("Head")->transform().SetPosition({-2, 0, 5});
    Object::Find("Bar")->transform().SetPosition({-30, 0, 0});
    for (const char* n : c.framed) follow->framed.emplace_back(Object::Find(n));
    w.Frame();  // the first framing puts the camera in place at once
    const Vec3 p = cam->transform().Position();
    placed[c.name] = p;
    const Vec3 forward = cam->transform().Forward();
    EXPECT_GE(glm::dot(-p, forward), 6 - 1e-3f) << "never nearer than frameDistance";
    if (c.framed.size() == 1) {
      EXPECT_NEAR(glm::dot(-p, forward), 6, 1e-3f);
    }
    const Vec2 screen = UiSystem::Find()->ScreenSize();
    for (const char* n : {"Target", "Head", "Bar"}) {
      const Vec3 at = Object::Find(n)->transform().Position();
      bool in = true;
      // Tests the foot and the top of each object, so its full height must fit. The depth check is
      // needed because a point behind the camera can still project to coordinates inside the
      // screen.
      for (float up : {0.0f, follow->frameTop}) {
        const Vec3 s = WorldToScreen(camera->View(), static_cast<int>(screen.x), static_cast<int>(screen.y),
                                     at + Vec3{0, up, 0});
        in = in && s.z > 0 && s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y;
      }
      const bool wanted = std::find(c.inView.begin(), c.inView.end(), std::string_view(n)) != c.inView.end();
      // An unwanted "Head" is not checked, since it stands close enough to be visible by chance.
      // Only the far "Bar" must be outside.
      if (wanted) {
        EXPECT_TRUE(in) << n << " framed";
      } else if (std::string_view(n) == "Bar") {
        EXPECT_FALSE(in) << "the far one is left out";
      }
    }
    // An equal place proves that a dropped object had no pull on the camera at all. In the last
    // case "Head" would fit, but it comes after the dropped "Bar" and so must not count either.
    if (c.sameAs) {
      const Vec3 q = placed[c.sameAs];
      EXPECT_NEAR(glm::length(p - q), 0, 1e-3f) << "placed as " << c.sameAs;
    }
    // Later frames close only part of the gap.
    Object::Find("Target")->transform().SetPosition({1, 0, 0});
    w.Frame();
    const float moved = glm::length(cam->transform().Position() - p);
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 0.1f);
  }
}

TEST(Billboards, BarFacesTheCameraAndTheFollowerKeepsBesideTheCharacter) {
  ServiceWorld w;
  Object* camera = Object::FindWithTag("MainCamera");
  // Turns the camera in both pitch and yaw, so a bar that copied only one of them would fail.
  camera->transform().SetRotation(EulerDegrees({15, 30, 0}));
  w.Frame();
  const Vec3 barForward = Object::Find("Bar")->transform().Forward();
  const Vec3 camForward = camera->transform().Forward();
  EXPECT_NEAR(glm::dot(barForward, camForward), 1, 1e-4f);
  EXPECT_NEAR(Object::Find("Bar")->transform().Right().y, 0, 1e-4f) << "world up stays up: no roll";

  const Vec3 f = Object::Find("Follower")->transform().Position();
  EXPECT_NEAR(f.x, 6.5f, 1e-5f);
  EXPECT_NEAR(f.y, 1.7f, 1e-5f);
  EXPECT_NEAR(f.z, 0.3f, 1e-5f);
}

TEST(IconPreview, BuildsOnePictureWidgetPerIconInOrder) {
  ServiceWorld w;
  Object* icons = Object::Find("Icons");
  // No frame has run since the load, so the children must be built while the scene loads.
  ASSERT_EQ(icons->ChildCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    Object* child = icons->GetChild(i);
    EXPECT_EQ(child->name, "icon" + std::to_string(i));
    ASSERT_NE(child->GetComponent<PictureWidget>(), nullptr);
    EXPECT_EQ(child->GetComponent<PictureWidget>()->sprite->assetPath, "UI/dot");
  }
  // The field ends up on the widget built last, at index 2 of three.
  EXPECT_EQ(icons->GetComponent<IconPreview>()->icon.Get(), icons->GetChild(2));
  EXPECT_EQ(Object::Find("No icons")->ChildCount(), 0u);
}

}  // namespace
}  // namespace rf
