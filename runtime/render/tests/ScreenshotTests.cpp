// Renders known scenes through OpenGL and checks pixels. Needs a display (Xvfb in CI): without a
// GL context these tests skip, or fail when RAGFIGHT_REQUIRE_GL=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Window.h"
#include "runtime/render/scenes/CrowdScene.h"

namespace rf {
namespace {

// Each test fills a RenderFrame, has the shared renderer draw it and compares pixel patches,
// rectangles or counters with what the scene's geometry predicts. World points become pixel
// positions through Project, which rebuilds the camera matrices from the same frame the renderer
// was given, so the frame must be filled before anything is projected. The window, renderer and
// font are static and outlive single tests, while the frame belongs to one test. A test that
// changes the window therefore has to put it back.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

// Only the exact value "1" turns a missing context into a failure; unset, "0" or "true" all leave
// the tests skipping.
bool GlRequired() {
  const char* v = std::getenv("RAGFIGHT_REQUIRE_GL");
  return v && std::string(v) == "1";
}

std::string OutputPath(const std::string& name) { return std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/" + name; }

// One window and renderer for the whole suite: opening a context and baking a font take a while.
class GlScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new Window();
    WindowOptions options;
    options.title = "ragfight render test";
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    if (window_->Open(options)) {
      // The static pointer takes ownership from the returned smart pointer, so TearDownTestSuite
      // must delete it.
      renderer_ = CreateRenderer(*window_).release();
      if (renderer_->IsNull()) {
        why_ = "the GL renderer could not start";
      } else {
        font_ = renderer_->LoadFont(std::string(RAGFIGHT_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
      }
    } else {
      why_ = window_->Error();
    }
  }
  static void TearDownTestSuite() {
    // The renderer goes before the window it was created from, as GL objects need their context to
    // be released.
    delete renderer_;
    renderer_ = nullptr;
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_ || renderer_->IsNull()) {
      if (GlRequired()) {
        // A fatal failure or a skip in SetUp keeps the test body from running, so the bodies use
        // the renderer without checking it.
        FAIL() << "no OpenGL context: " << why_;
      }
      GTEST_SKIP() << "no OpenGL context: " << why_;
    }
    // Font id 0 means the load failed. With a working context that is a failure, not a reason to
    // skip.
    ASSERT_NE(font_, 0u);
  }

  // The scene every check starts from: a box turned 45 degrees on a plain floor, lit from the
  // left, so one visible side faces the sun and the other turns away.
  void BuildBoxScene() {
    frame_.Clear();
    // The size comes from the framebuffer, not kWidth and kHeight, because the two can differ on a
    // scaled display.
    frame_.viewportWidth = window_->FramebufferWidth();
    frame_.viewportHeight = window_->FramebufferHeight();
    frame_.camera.position = {0.0f, 2.5f, -6.0f};
    frame_.camera.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, 0.6f, 0) - frame_.camera.position),
                                               glm::vec3(0, 1, 0));
    frame_.camera.fieldOfView = 50.0f;
    frame_.light.direction = {0.8f, -0.6f, -0.1f};
    frame_.light.followCamera = false;
    frame_.light.shadowCenter = {0, 0, 0};
    frame_.light.shadowRadius = 6.0f;
    frame_.environment.floorTile = 0.0f;
    MeshItem box;
    box.mesh = MeshKind::Box;
    // Applied right to left: scale, turn about the box's own centre, then move into place.
    box.transform = glm::translate(glm::mat4(1.0f), kBoxCenter) *
                    glm::mat4_cast(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(kBoxSize));
    box.material.color = Rgba8(200, 120, 60);
    frame_.AddMesh(box);
  }

  // Where a world point lands in the picture (pixels, y down), with the renderer's conventions.
  glm::vec2 Project(const glm::vec3& world) const {
    const CameraView& cam = frame_.camera;
    // The camera looks along its rotated +z axis, matching the quatLookAtLH rotation set in
    // BuildBoxScene.
    const glm::mat4 view = glm::lookAtLH(cam.position, cam.position + cam.rotation * glm::vec3(0, 0, 1),
                                         cam.rotation * glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(cam.fieldOfView),
                                                 float(frame_.viewportWidth) / frame_.viewportHeight,
                                                 cam.nearPlane, cam.farPlane);
    const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels and flips y. The camera's target (0, 0.6, 0) has ndc (0, 0), which in a
    // 960x540 picture lands at (480, 270). Points must lie in front of the camera, since the
    // division by w means nothing behind it.
    return {(ndc.x * 0.5f + 0.5f) * frame_.viewportWidth, (0.5f - ndc.y * 0.5f) * frame_.viewportHeight};
  }

  // Mean brightness (0..255) of a 7x7 patch.
  static float Brightness(const Image& image, glm::vec2 at) {
    float sum = 0;
    int n = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
        // Pixels outside the picture are left out of the mean; a patch wholly outside gives 0.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        const uint8_t* p = image.At(x, y);
        sum += (p[0] + p[1] + p[2]) / 3.0f;
        ++n;
      }
    }
    return n ? sum / n : 0.0f;
  }

  // Pixels inside a rectangle that differ between two pictures by more than a little.
  static int ChangedPixels(const Image& a, const Image& b, glm::ivec2 min, glm::ivec2 max) {
    int changed = 0;
    // The max corner is exclusive and the rectangle is clipped to picture a only, so b must be at
    // least as large.
    for (int y = std::max(min.y, 0); y < std::min(max.y, a.height); ++y) {
      for (int x = std::max(min.x, 0); x < std::min(max.x, a.width); ++x) {
        const uint8_t *p = a.At(x, y), *q = b.At(x, y);
        // The bytes promote to int, so the differences can't wrap. A change of 8 in each channel
        // sums to exactly 24 and doesn't count.
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++changed;
      }
    }
    return changed;
  }

  Image RenderAndRead() {
    renderer_->Render(frame_);
    Image image;
    // Read before Present, because a buffer swap leaves the back buffer undefined. EXPECT is used
    // since ASSERT can't return from a function with a result.
    EXPECT_TRUE(renderer_->ReadPixels(&image));
    window_->Present();
    return image;
  }

  static constexpr float kBoxSize = 1.5f;
  // Half of kBoxSize above zero, so the box rests on the floor at y = 0.
  static constexpr glm::vec3 kBoxCenter{0.0f, 0.75f, 0.0f};
  static inline Window* window_ = nullptr;
  static inline Renderer* renderer_ = nullptr;
  static inline FontId font_ = 0;
  static inline std::string why_;
  RenderFrame frame_;
};

TEST_F(GlScene, LitSideOfABoxIsBrighterThanItsShadowedSide) {
  BuildBoxScene();
  const Image image = RenderAndRead();
  // Project answers in viewport pixels, so a picture of another size would be sampled in the wrong
  // places.
  ASSERT_EQ(image.width, frame_.viewportWidth);
  const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  // The side whose outward normal points left faces the sun; the right one turns away.
  const glm::vec3 leftFace = kBoxCenter + turn * glm::vec3(0, 0, -kBoxSize * 0.5f);
  const glm::vec3 rightFace = kBoxCenter + turn * glm::vec3(kBoxSize * 0.5f, 0, 0);
  const float lit = Brightness(image, Project(leftFace));
  const float dark = Brightness(image, Project(rightFace));
  EXPECT_GT(lit, dark + 30.0f) << "lit " << lit << ", shadowed " << dark;

  // The box's shadow falls on the floor down-light of it; the floor on the other side is lit.
  const glm::vec3 d = glm::normalize(frame_.light.direction);
  const glm::vec3 top = kBoxCenter + glm::vec3(0, kBoxSize * 0.5f, 0);
  // Follows the light from the top's centre to y = 0. From (0, 1.5, 0) along (0.8, -0.6, -0.1)
  // that takes 2.5 unnormalized steps and ends at (2, 0, -0.25).
  const glm::vec3 shadowed = top + d * (-top.y / d.y);
  // The mirror point (-2, 0, -0.25) is equally far from the camera, which stands at x = 0.
  const glm::vec3 open(-shadowed.x, 0.0f, shadowed.z);
  const float inShadow = Brightness(image, Project(shadowed));
  const float inLight = Brightness(image, Project(open));
  EXPECT_GT(inLight, inShadow + 25.0f) << "floor lit " << inLight << ", in shadow " << inShadow;
  renderer_->Screenshot(OutputPath("box_scene.png"));
}

TEST_F(GlScene, LabelsLeavePixelsWhereTheyStand) {
  BuildBoxScene();
  // The reference picture. The labels are added to this same frame, so they are the only
  // difference in the second one.
  const Image without = RenderAndRead();

  // A screen label in the top-left corner and a world label floating over the box.
  TextItem label;
  label.position = {40, 30};
  label.font = font_;
  label.fontSize = 48;
  label.outline = 2;
  frame_.AddText(label, "ROUND 1");
  const TextBounds screenBounds = renderer_->MeasureText(label, "ROUND 1");
  const glm::vec3 above = kBoxCenter + glm::vec3(0, 1.4f, 0);
  frame_.BeginWorldCanvas(WorldCanvasMatrix(above, frame_.camera.rotation, 0.01f, glm::vec2(0)));
  TextItem tag;
  tag.font = font_;
  tag.fontSize = 40;
  tag.align = HAlign::Center;
  tag.verticalAlign = VAlign::Middle;
  tag.color = Rgba8(255, 220, 60);
  frame_.AddText(tag, "CRATE");
  frame_.EndWorldCanvas();
  const Image with = RenderAndRead();

  const glm::ivec2 sMin(screenBounds.min), sMax(screenBounds.min + screenBounds.size);
  const int screenArea = (sMax.x - sMin.x) * (sMax.y - sMin.y);
  // Glyphs cover only part of their bounds, so an eighth of the area is enough.
  EXPECT_GT(ChangedPixels(without, with, sMin, sMax), screenArea / 8);
  // Nothing changes well away from both labels (the right half below the box).
  EXPECT_EQ(ChangedPixels(without, with, {kWidth * 3 / 4, kHeight * 3 / 4}, {kWidth, kHeight}), 0);

  const glm::vec2 at = Project(above);
  // A 120x40 rectangle around the tag's anchor; centring the text both ways keeps it there.
  const glm::ivec2 wMin(at - glm::vec2(60, 20)), wMax(at + glm::vec2(60, 20));
  EXPECT_GT(ChangedPixels(without, with, wMin, wMax), 200);
  renderer_->Screenshot(OutputPath("label_scene.png"));
}

TEST_F(GlScene, ScreenshotWritesTheDrawnPictureAsPng) {
  BuildBoxScene();
  // Drawn by hand instead of through RenderAndRead, so that the read and the screenshot both
  // happen before Present.
  renderer_->Render(frame_);
  Image drawn;
  ASSERT_TRUE(renderer_->ReadPixels(&drawn));
  const std::string path = OutputPath("screenshot_roundtrip.png");
  // A file left by an earlier run must not pass for this one's output.
  std::remove(path.c_str());
  ASSERT_TRUE(renderer_->Screenshot(path));
  window_->Present();
  Image saved;
  std::string error;
  ASSERT_TRUE(LoadImageFile(path, &saved, &error)) << error;
  ASSERT_EQ(saved.width, drawn.width);
  ASSERT_EQ(saved.height, drawn.height);
  // PNG is lossless, so every byte must match, alpha included.
  EXPECT_EQ(saved.rgba, drawn.rgba);

  LogCapture log;
  EXPECT_FALSE(renderer_->Screenshot("/nonexistent-folder/shot.png"));
  EXPECT_TRUE(log.Contains("/nonexistent-folder/shot.png"));
}

TEST_F(GlScene, CrowdFrameStaysWithinTheDrawCallBudget) {
  scenes::CrowdOptions options;
  options.font = font_;
  options.width = window_->FramebufferWidth();
  options.height = window_->FramebufferHeight();
  options.time = 0.4f;
  scenes::BuildCrowd(frame_, options);
  RenderAndRead();
  const RenderStats& stats = renderer_->Stats();
  EXPECT_EQ(stats.meshInstances, 30 * 15 + 1);
  // With 451 instances, this limit leaves no room for one call per mesh.
  EXPECT_LE(stats.drawCalls, 100);
  // The frame was already presented, so it is drawn again for the screenshot, after the counters
  // have been checked.
  renderer_->Render(frame_);
  renderer_->Screenshot(OutputPath("crowd_scene.png"));
  window_->Present();
}

TEST_F(GlScene, ResizedWindowDrawsAtItsNewSize) {
  window_->SetSize(640, 360);
  // The window system may apply a resize late, so events are polled until it shows, at most 20
  // times to avoid hanging.
  for (int i = 0; i < 20 && window_->FramebufferWidth() != 640; ++i) window_->PollEvents();
  BuildBoxScene();
  const Image image = RenderAndRead();
  EXPECT_EQ(image.width, window_->FramebufferWidth());
  EXPECT_EQ(image.height, window_->FramebufferHeight());
  // Later tests share this window. The checks above are non-fatal, so the size is restored even
  // when they fail.
  window_->SetSize(kWidth, kHeight);
  for (int i = 0; i < 20 && window_->FramebufferWidth() != kWidth; ++i) window_->PollEvents();
}

}  // namespace
}  // namespace rf
