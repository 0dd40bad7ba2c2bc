// The component layer: mesh renderers, cameras and lights in a scene, collected each frame by
// the render system (headless: the null renderer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DirectionalLight.h"
#include "runtime/render/Guides.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/WindowEventSystem.h"

namespace rf {
namespace {

// Registers the component types before the engine is built, so a scene that names them can be
// loaded.
EngineOptions Options(bool headless) {
  RegisterRenderTypes();
  EngineOptions o;
  o.contentRoot = RAGFIGHT_RENDER_TEST_CONTENT;
  o.headless = headless;
  return o;
}

RenderOptions WithGameFonts() {
  RenderOptions o;
  // The engine's content root is the test content, so the fonts are taken from the game's own
  // folder by an explicit path.
  o.fontFolder = std::string(RAGFIGHT_CONTENT_DIR) + "/fonts";
  o.vsync = false;
  return o;
}

// A headless engine with the render system, on the test arena.
struct Arena {
  Arena() : engine(Options(true)) {
    render = InstallRender(engine, WithGameFonts());
    // A fatal ASSERT cannot be used in a constructor, so a scene that fails to load is recorded
    // and the test carries on.
    EXPECT_TRUE(engine.LoadSceneNow("Arena"));
  }
  void Frames(int n) { engine.RunFrames(n, 1.0 / 60); }
  Engine engine;
  // Owned by the engine, so it is valid only as long as `engine` lives.
  RenderSystem* render = nullptr;
};

TEST(RenderSystem, CollectsLiveMeshesTheMainCameraAndTheLight) {
  Arena a;
  ASSERT_TRUE(a.render->Headless());
  a.Frames(1);
  const RenderFrame& f = a.render->LastFrame();
  // The inactive and the disabled renderer stay out.
  ASSERT_EQ(f.Meshes().size(), 2u);
  EXPECT_EQ(f.Meshes()[0].mesh, MeshKind::Box);
  EXPECT_EQ(f.Meshes()[0].material.color, Color(0.8f, 0.45f, 0.2f, 1.0f));
  const MeshItem& limb = f.Meshes()[1];
  EXPECT_EQ(limb.mesh, MeshKind::Capsule);
  EXPECT_FLOAT_EQ(limb.material.specular, 0.6f);
  // The parent's scale and position reach the drawn transform.
  EXPECT_NEAR(glm::length(glm::vec3(limb.transform[1])), 1.0f, 1e-5f);
  // Columns 0 and 1 of the matrix are the object's x and y axes in the world, so their lengths are
  // the scales 0.4 and 1; column 3 is its position.
  EXPECT_NEAR(glm::length(glm::vec3(limb.transform[0])), 0.4f, 1e-5f);
  EXPECT_NEAR(glm::distance(glm::vec3(limb.transform[3]), glm::vec3(2, 2, 0)), 0.0f, 1e-5f);

  EXPECT_EQ(f.camera.position, glm::vec3(0, 2, -10));
  // The position above equals CameraView's default, so it is the field of view (50, default 60)
  // and the far plane (150, default 200) that prove the scene's camera was used.
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 50.0f);
  EXPECT_FLOAT_EQ(f.camera.farPlane, 150.0f);
  Object* sun = Object::Find("Sun");
  EXPECT_NEAR(glm::distance(f.light.direction, sun->transform().Forward()), 0.0f, 1e-6f);
  // Both values differ from SunLight's defaults of 1 and 0.85, so they must have come from the
  // scene's light.
  EXPECT_FLOAT_EQ(f.light.intensity, 1.2f);
  EXPECT_FLOAT_EQ(f.light.shadowStrength, 0.7f);
  EXPECT_EQ(f.viewportWidth, 1280);

  // The cast holds because Headless(), asserted above, is true only for the null renderer.
  auto& null = static_cast<NullRenderer&>(a.render->renderer());
  EXPECT_EQ(null.Totals().frames, 1);
}

TEST(RenderSystem, FollowsActivationEnablingAndDestruction) {
  Arena a;
  // Three ways to change what is live: deactivating an object, enabling a component and destroying
  // an object. One frame later only the cylinder is left of the scene's meshes.
  Object::Find("Crate")->SetActive(false);
  Object::Find("Quiet")->GetComponent<MeshRenderer>()->SetEnabled(true);
  Object::Destroy(Object::Find("Rig"));
  a.Frames(1);
  const RenderFrame& f = a.render->LastFrame();
  ASSERT_EQ(f.Meshes().size(), 1u);
  EXPECT_EQ(f.Meshes()[0].mesh, MeshKind::Cylinder);

  // Without its main camera the scene is seen through the other one.
  Object::Find("Main Camera")->GetComponent<Camera>()->SetEnabled(false);
  // Main() itself does not fall back to another camera; Collect does, by taking the first live
  // one.
  EXPECT_EQ(Camera::Main(), nullptr);
  a.Frames(1);
  EXPECT_EQ(a.render->LastFrame().camera.position, glm::vec3(10, 2, 0));
  // Without a light the default sun shines.
  Object::Find("Sun")->SetActive(false);
  a.Frames(1);
  // Holds because Collect starts from a fresh SunLight each frame; otherwise the scene's sun would
  // still be in the frame.
  EXPECT_EQ(a.render->LastFrame().light.direction, SunLight{}.direction);
}

TEST(RenderSystem, OverlaysAddTheirItemsInOrderUntilRemoved) {
  Arena a;
  const int first = a.render->AddOverlay([](RenderFrame& f) { f.AddRect({{0, 0}, {10, 10}, Rgba8(255, 0, 0)}); });
  a.render->AddOverlay([&](RenderFrame& f) {
    TextItem t;
    t.font = a.render->DefaultFont();
    f.AddText(t, "HUD");
  });
  a.Frames(1);
  ASSERT_EQ(a.render->LastFrame().Overlay().size(), 2u);
  EXPECT_EQ(a.render->LastFrame().Overlay()[0].kind, OverlayKind::Rect);
  EXPECT_EQ(a.render->LastFrame().Overlay()[1].kind, OverlayKind::Text);
  a.render->RemoveOverlay(first);
  a.Frames(1);
  // This also shows that the frame starts empty: with the two items of the previous frame kept,
  // there would be three.
  ASSERT_EQ(a.render->LastFrame().Overlay().size(), 1u);
  EXPECT_NE(a.render->DefaultFont(), 0u);
  EXPECT_NE(a.render->BoldFont(), a.render->DefaultFont());
}

TEST(RenderSystem, HeadlessScreenshotIsLoggedNotWritten) {
  Arena a;
  // Captured only after the arena is set up, so lines logged while it was built do not count.
  LogCapture log;
  a.render->ScreenshotAtFrame("headless.png", 2);
  a.Frames(1);
  // The first frame is number 1 and the request is for 2, so nothing is attempted yet.
  EXPECT_FALSE(log.Contains("headless.png"));
  a.Frames(1);
  EXPECT_TRUE(log.Contains("headless.png"));
  EXPECT_FALSE(a.render->LastScreenshotWritten());
}

TEST(RenderSystem, MissingFontsAreLoggedAndTextStaysEmpty) {
  Engine engine(Options(true));
  LogCapture log;
  RenderOptions o;
  // Naming a folder also rules out the retry with the shipped font, which happens only when
  // fontFolder is empty, so the id stays 0.
  o.fontFolder = "/nonexistent";
  RenderSystem* render = InstallRender(engine, o);
  EXPECT_EQ(render->DefaultFont(), 0u);
  EXPECT_TRUE(log.Contains("DejaVuSans.ttf"));
}

TEST(WindowEventSystem, F11TogglesFullScreenOncePerPressAndClosingEndsTheRun) {
  Arena a;
  Window& window = a.render->window();
  // An injected press stays down until a release is injected, so the next three frames all see the
  // key held.
  window.InjectKey({keys::kF11, 0, InputAction::Press, 0});
  a.Frames(3);  // held down: one toggle
  EXPECT_TRUE(window.IsFullscreen());
  // The release must be seen by a frame of its own; without it the next press would look like the
  // same long one.
  window.InjectKey({keys::kF11, 0, InputAction::Release, 0});
  a.Frames(1);
  window.InjectKey({keys::kF11, 0, InputAction::Press, 0});
  a.Frames(1);
  EXPECT_FALSE(window.IsFullscreen());
  EXPECT_TRUE(a.engine.Frame(1.0 / 60));
  window.RequestClose();
  // This is the frame that notices the request and calls Quit, so its result is left unchecked;
  // the one after it must report the end.
  a.engine.Frame(1.0 / 60);
  EXPECT_FALSE(a.engine.Frame(1.0 / 60));
}

TEST(WindowEventSystem, GTogglesTheGuidesWhichOnlyAWindowThatDrawsShows) {
  Arena a;
  Window& window = a.render->window();
  window.InjectKey({keys::kG, 0, InputAction::Press, 0});
  a.Frames(2);  // held down: one toggle
  // Requested() follows the G key alone, while Enabled() also needs a renderer that draws, which
  // the render system denied when it got the null one.
  EXPECT_TRUE(Guides::Requested());
  // Headless nothing is drawn, nor kept for later.
  EXPECT_FALSE(Guides::Enabled());
  Guides::Line({0, 0, 0}, {0, 1, 0}, Guides::kRed);
  EXPECT_EQ(Guides::PendingLines(), 0);
  // As a window would: one rod over the scene's two meshes, that frame only.
  Guides::SetAvailable(true);
  Guides::Line({0, 0, 0}, {0, 1, 0}, Guides::kRed);
  a.Frames(1);
  ASSERT_EQ(a.render->LastFrame().Meshes().size(), 3u);
  // Guides are added after the scene's meshes and the overlay passes, so the rod comes third, at
  // index 2.
  EXPECT_EQ(a.render->LastFrame().Meshes()[2].mesh, MeshKind::Cylinder);
  EXPECT_EQ(a.render->LastFrame().Meshes()[2].material.emissive, 1);
  a.Frames(1);
  EXPECT_EQ(a.render->LastFrame().Meshes().size(), 2u);
  window.InjectKey({keys::kG, 0, InputAction::Release, 0});
  a.Frames(1);
  window.InjectKey({keys::kG, 0, InputAction::Press, 0});
  a.Frames(1);
  EXPECT_FALSE(Guides::Requested());
  Guides::SetAvailable(false);
}

TEST(Camera, WorldToScreenPointMatchesTheDrawnView) {
  Arena a;
  a.Frames(1);
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(&cam->object(), Object::Find("Main Camera"));
  // The camera stands at (0, 2, -10) looking along +Z, so this point is straight ahead: the centre
  // of 1280 x 720, at a depth of 10 m.
  const Vec3 ahead = cam->WorldToScreenPoint({0, 2, 0});
  EXPECT_NEAR(ahead.x, 640.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 360.0f, 1e-3f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  // With a 50 degree vertical field of view, 1 m at 10 m depth is 360 / tan(25°) / 10, about 77
  // pixels, which puts the point near (717, 283).
  const Vec3 rightUp = cam->WorldToScreenPoint({1, 3, 0});
  EXPECT_GT(rightUp.x, 640.0f);  // +x is to the right of the screen
  EXPECT_LT(rightUp.y, 360.0f);  // up is towards the top
  // The point lies 10 m behind the camera, and a negative depth is how a caller can tell.
  EXPECT_LT(cam->WorldToScreenPoint({0, 2, -20}).z, 0.0f);
  const Ray ray = cam->ScreenPointToRay({640, 360});
  EXPECT_NEAR(glm::distance(ray.direction, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
  // The round trip: the ray through the pixel found for (1, 3, 0) must lead from the camera back
  // to that point, along (1, 1, 10) normalised.
  const Ray corner = cam->ScreenPointToRay({rightUp.x, rightUp.y});
  EXPECT_NEAR(glm::distance(corner.direction, glm::normalize(Vec3(1, 3, 0) - Vec3(0, 2, -10))), 0.0f, 1e-4f);
}

TEST(MeshRenderer, UnknownMeshNameIsRefusedNamingTheField) {
  Engine engine(Options(true));
  LogCapture log;
  // One bad field fails the whole scene load, and the log has to give both the value and the field
  // so that an author can find it.
  EXPECT_FALSE(engine.LoadSceneNow("BadMesh"));
  EXPECT_TRUE(log.Contains("Cone"));
  EXPECT_TRUE(log.Contains("mesh"));
}

TEST(Picture, LoadsFromContentAndMapsToOneSprite) {
  Arena a;
  auto picture = Resources::Load<Picture>("UI/dot");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size, glm::ivec2(4, 4));
  const SpriteId id = a.render->SpriteFor(*picture);
  EXPECT_NE(id, 0u);
  // The second call is answered from the map keyed by file path, so the picture is not loaded
  // twice.
  EXPECT_EQ(a.render->SpriteFor(*picture), id);
  EXPECT_EQ(a.render->renderer().SpriteSize(id), glm::ivec2(4, 4));
}

TEST(Picture, APictureThatCannotBeDrawnIsAContentErrorNamingItsFile) {
  Arena a;
  LogCapture log;
  // 19 bytes of a TGA header claiming 65535 x 65535 pixels, named as a PNG.
  EXPECT_FALSE(Resources::Load<Picture>("UI/tga_named_png"));
  // Exactly one line, so the fault is reported once and not again by each layer it passes through.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("UI/tga_named_png.png"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("not a PNG file"), std::string::npos) << log.Lines()[0];
}

// A mod (in a temporary folder of its own) whose picture and font are 19 and 13 bytes of junk.
struct BadMod {
  // The process id and the test's name keep test runs that go on side by side out of each other's
  // folders.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("rf_render_mod_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  BadMod() {
    // Clears what an interrupted run may have left, since copy_file fails when its target already
    // exists.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "UI");
    std::filesystem::create_directories(root / "fonts");
    // It takes the same asset path as the shipped picture, UI/dot, so the mod's file is the one
    // tried first.
    std::filesystem::copy_file(std::string(RAGFIGHT_RENDER_TEST_CONTENT) + "/UI/tga_named_png.png", root / "UI/dot.png");
    // The length 6 is passed because the literal starts with a zero byte and would otherwise count
    // as empty; seven more zeros make 13 bytes.
    std::ofstream(root / "fonts/DejaVuSans.ttf", std::ios::binary) << std::string("\0\1\0\0\xFF\xFF", 6) + std::string(7, '\0');
  }
  ~BadMod() { std::filesystem::remove_all(root); }
};

TEST(Picture, AModPictureThatCannotBeDrawnLeavesTheShippedOneInUse) {
  // Declared before the engine, so it is destroyed after it and the folder outlasts its user.
  BadMod mod;
  EngineOptions o = Options(true);
  o.modRoots = {mod.root.string()};
  Engine engine(o);
  LogCapture log;
  auto picture = Resources::Load<Picture>("UI/dot");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size, glm::ivec2(4, 4));
  // The file is UI/dot.png under its root, so going up two levels gives the content folder it was
  // loaded from.
  EXPECT_EQ(std::filesystem::path(picture->file).parent_path().parent_path(),
            std::filesystem::canonical(RAGFIGHT_RENDER_TEST_CONTENT));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("UI/dot.png"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("not a PNG file"), std::string::npos) << log.Lines()[0];
}

TEST(RenderSystem, AModFontThatCannotBeReadLeavesTheShippedOneInUse) {
  BadMod mod;
  EngineOptions o = Options(true);
  // The render options below name no font folder, so fonts are resolved through the content, which
  // must then be the game's with its "fonts" folder.
  o.contentRoot = RAGFIGHT_CONTENT_DIR;
  o.modRoots = {mod.root.string()};
  Engine engine(o);
  // Fonts load in the render system's constructor, so the capture has to start before
  // InstallRender.
  LogCapture log;
  RenderSystem* render = InstallRender(engine, RenderOptions{});
  EXPECT_NE(render->DefaultFont(), 0u);
  // The mod brings only the regular face, so the bold one resolves to the shipped file without a
  // retry.
  EXPECT_NE(render->BoldFont(), 0u);
  EXPECT_TRUE(log.Contains((mod.root / "fonts/DejaVuSans.ttf").string()));
  EXPECT_TRUE(log.Contains("not a TrueType font"));
}

// Through OpenGL: the scene's components end up on screen and in the saved picture.
TEST(RenderSystemGl, DrawsTheSceneAndSavesTheRequestedFrame) {
  Engine engine(Options(false));
  RenderSystem* render = InstallRender(engine, WithGameFonts());
  if (render->Headless()) {
    const char* require = std::getenv("RAGFIGHT_REQUIRE_GL");
    // Where OpenGL is required, the variable turns a skip into a failure, so a lost context cannot
    // go unnoticed.
    if (require && std::string(require) == "1") FAIL() << "no OpenGL context";
    GTEST_SKIP() << "no OpenGL context";
  }
  ASSERT_TRUE(engine.LoadSceneNow("Arena"));
  const std::string path = std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/arena_components.png";
  // Removes the picture of an earlier run, which could otherwise be read below in place of a new
  // one.
  std::filesystem::remove(path);
  // Frame 3 is the last of the three run next, so the file must exist once RunFrames returns.
  render->ScreenshotAtFrame(path, 3);
  engine.RunFrames(3, 1.0 / 60);
  ASSERT_TRUE(render->LastScreenshotWritten());
  Image image;
  std::string error;
  ASSERT_TRUE(LoadImageFile(path, &image, &error)) << error;
  Camera* cam = Camera::Main();
  const Vec3 crate = cam->WorldToScreenPoint({0, 0.5f, 0});
  // A point 38 m above the camera and 110 m ahead lands about 267 pixels above the centre of a 720
  // pixel high picture, near row 93 and well clear of the crate.
  const Vec3 sky = cam->WorldToScreenPoint({0, 40, 100});
  const uint8_t* c = image.At(int(crate.x), int(crate.y));
  const uint8_t* s = image.At(int(sky.x), std::max(0, int(sky.y)));
  // The crate is orange: much more red than blue; the sky behind is bluish.
  EXPECT_GT(c[0], c[2] + 40);
  EXPECT_GT(s[2], s[0]);
  EXPECT_GE(render->renderer().Stats().drawCalls, 3);
}

}  // namespace
}  // namespace rf
