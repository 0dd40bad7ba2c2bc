// Headless checks of the renderer's CPU side: meshes, batching, text layout, the null twin and
// the window's headless stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/render/FrameBatcher.h"
#include "runtime/render/MeshBuilder.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/Window.h"
#include "runtime/render/scenes/CrowdScene.h"

namespace rf {
namespace {

// Checks the parts of rendering that need no graphics context. Tests fill a RenderFrame with
// meshes, rectangles, sprites and text, let FrameBatcher turn it into instances, vertices and
// batches, and compare the counts and values with worked results; others call the mesh builder,
// text layout, null renderer and window directly. The batching and layout tests share the two
// fonts from Fonts(), whose ids 1 and 2 follow from the load order. The window tests inject input
// and read it back through callbacks and state queries.
const std::string kContent = RAGFIGHT_CONTENT_DIR;

// Fonts bake once for the whole file: that is the slow part.
const FontLibrary& Fonts() {
  // Built on the first call and kept until the process ends, so references to its fonts stay valid
  // in each test. The regular face must be loaded first: the tests use id 1 for it and id 2 for
  // the bold one.
  static FontLibrary* fonts = [] {
    auto* f = new FontLibrary();
    std::string error;
    EXPECT_EQ(f->Load(kContent + "/fonts/DejaVuSans.ttf", &error), 1u) << error;
    EXPECT_EQ(f->Load(kContent + "/fonts/DejaVuSans-Bold.ttf", &error), 2u) << error;
    return f;
  }();
  return *fonts;
}

// ---- meshes ------------------------------------------------------------------------------

TEST(Mesh, BuiltInMeshesHaveTheirUnitSizeAndFaceOutward) {
  // The capsule's half height is 1.0: half of its 1 m straight part plus the 0.5 radius of a cap.
  struct Case {
    MeshKind kind;
    glm::vec3 halfExtent;
  };
  const Case cases[] = {
      {MeshKind::Box, {0.5f, 0.5f, 0.5f}},      {MeshKind::Sphere, {0.5f, 0.5f, 0.5f}},
      {MeshKind::Capsule, {0.5f, 1.0f, 0.5f}},  {MeshKind::Cylinder, {0.5f, 1.0f, 0.5f}},
      {MeshKind::Plane, {0.5f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const MeshData m = BuildMesh(c.kind);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Drawn as the unit capsule: radius 0.5, straight part 1 m long.
    auto drawn = [&](const MeshVertex& v) {
      // Capsule vertices are stored around a cap centre with radius 1, and `cap` tells which end
      // they belong to. The tip at y = 1 with cap = 1 becomes 0.5 + 0.5 = 1.0. The other meshes
      // are stored at their drawn size.
      return c.kind == MeshKind::Capsule ? v.position * 0.5f + glm::vec3(0, v.cap * 0.5f, 0) : v.position;
    };
    // Starts inside out, so the first vertex replaces both corners.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, drawn(v));
      hi = glm::max(hi, drawn(v));
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(hi[a], c.halfExtent[a], 1e-4f);
      EXPECT_NEAR(lo[a], -c.halfExtent[a], 1e-4f);
    }
    int inward = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      ASSERT_LT(m.indices[t + 2], m.vertices.size());
      const glm::vec3 p0 = drawn(m.vertices[m.indices[t]]), p1 = drawn(m.vertices[m.indices[t + 1]]),
                      p2 = drawn(m.vertices[m.indices[t + 2]]);
      // The order of the corners decides where this vector points, so it tests the winding and not
      // the stored normals.
      const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
      if (glm::length(n) < 1e-9f) continue;  // the pole fans meet in a point
      // The solid shapes are convex and centred on the origin, so the middle of a triangle also
      // gives its outward direction. The plane passes through the origin and has no such
      // direction, hence the fixed up vector.
      const glm::vec3 outward = c.kind == MeshKind::Plane ? glm::vec3(0, 1, 0) : (p0 + p1 + p2) / 3.0f;
      // Counted and checked once per mesh, so a reversed mesh gives one failure instead of
      // hundreds.
      if (glm::dot(n, outward) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

// ---- batching ----------------------------------------------------------------------------

TEST(Batcher, CrowdOfRagdollsAndWidgetsFitsTheDrawCallBudget) {
  RenderFrame frame;
  scenes::CrowdOptions options;
  // Must be an id that Fonts() knows, because the batcher looks up the HUD labels' glyphs there.
  options.font = 1;
  scenes::BuildCrowd(frame, options);
  EXPECT_EQ(frame.Meshes().size(), 30u * scenes::kPartsPerRagdoll);
  EXPECT_EQ(frame.Overlay().size(), 100u);
  FrameBatcher batcher;
  batcher.Build(frame, Fonts());
  // 30 ragdolls of 15 capsules each, all in a single instance list.
  EXPECT_EQ(batcher.instances[static_cast<int>(MeshKind::Capsule)].size(), 450u);
  EXPECT_EQ(batcher.instances[static_cast<int>(MeshKind::Plane)].size(), 1u);  // the floor
  // The first bound is the budget, the second the far lower figure that merging reaches. A change
  // that breaks merging fails the second long before the budget is used up.
  EXPECT_LE(batcher.PlannedDrawCalls(true), 100);
  EXPECT_LE(batcher.PlannedDrawCalls(true), 8);  // shadows and meshes, sky, one world and one screen batch
}

TEST(Batcher, ScaledCapsulesKeepRoundCapsAndInstancesDropTheScale) {
  struct Case {
    glm::vec3 scale;
    glm::vec4 shape;
  };
  // The first three numbers are the radius, the fourth is half the straight part. The unit capsule
  // is 1.0 from centre to tip, so a y scale of 1.5 leaves 1.5 - 0.2 = 1.3, and with the wider
  // radius 1.5 - 0.3 = 1.2. In the squat case 0.3 - 0.5 is negative and is held at 0.
  const Case cases[] = {
      {{0.4f, 1.5f, 0.4f}, {0.2f, 0.2f, 0.2f, 1.3f}},  // long limb: radius from x and z
      {{0.4f, 1.5f, 0.6f}, {0.3f, 0.3f, 0.3f, 1.2f}},  // the wider of x and z wins
      {{1.0f, 0.3f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}},  // squat: a sphere, no straight part
  };
  for (const Case& c : cases) {
    RenderFrame frame;
    frame.environment.floor = false;
    // A turn about a skewed axis mixes all three axes, so a column that is swapped or still scaled
    // cannot match by chance.
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    const glm::mat4 transform = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * glm::mat4_cast(turn) *
                                glm::scale(glm::mat4(1.0f), c.scale);
    frame.AddMesh(MeshKind::Capsule, transform, Material{});
    FrameBatcher batcher;
    batcher.Build(frame, Fonts());
    const auto& list = batcher.instances[static_cast<int>(MeshKind::Capsule)];
    ASSERT_EQ(list.size(), 1u);
    const MeshInstance& inst = list[0];
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(inst.shape[i], c.shape[i], 1e-5f);
    const glm::mat3 rotation = glm::mat3_cast(turn);
    // The column must have length 1 although y was scaled by 1.5 or 0.3: the size now lives in the
    // shape, and leaving it here too would apply it twice.
    EXPECT_NEAR(glm::distance(glm::vec3(inst.column1), rotation[1]), 0.0f, 1e-5f);
    EXPECT_EQ(glm::vec3(inst.column3), glm::vec3(1, 2, 3));
  }
}

TEST(Batcher, QuadsShareABatchUntilTheyNeedAnotherTexture) {
  struct Case {
    const char* items;  // R rect, A/B pictures 1 and 2, t/T text in fonts 1 and 2
    size_t batches;
  };
  // A batch has room for one picture and one font, and plain rectangles fit in any batch. In
  // "tAtBT" the B needs a second picture and opens a new batch; that batch has no font yet, so T
  // joins it, giving 2. "ABA" stays at 3 because items are not reordered: that could change what
  // covers what.
  const Case cases[] = {
      {"RRR", 1}, {"RAtR", 1}, {"AB", 2}, {"ARA", 1}, {"tT", 2}, {"AtBt", 2}, {"tAtBT", 2}, {"ABA", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    RenderFrame frame;
    // Each character adds one item, in drawing order.
    for (const char* k = c.items; *k; ++k) {
      if (*k == 'R') frame.AddRect({{0, 0}, {10, 10}});
      if (*k == 'A' || *k == 'B') {
        SpriteItem s;
        s.size = {10, 10};
        s.sprite = *k == 'A' ? 1 : 2;
        frame.AddSprite(s);
      }
      if (*k == 't' || *k == 'T') {
        TextItem t;
        t.font = *k == 't' ? 1 : 2;
        frame.AddText(t, "Hi");
      }
    }
    FrameBatcher batcher;
    batcher.Build(frame, Fonts());
    EXPECT_EQ(batcher.screenBatches.size(), c.batches);
    EXPECT_TRUE(batcher.worldBatches.empty());
  }
}

TEST(Batcher, WorldCanvasesDrawFarthestFirstAndScreenItemsStayApart) {
  RenderFrame frame;
  frame.camera.position = {0, 0, 0};
  // The near canvas is added first, so the expected order can only come from sorting by distance.
  // With the camera at the origin the distances are simply 2 and 9.
  frame.BeginWorldCanvas(WorldCanvasMatrix({0, 0, 2}, glm::quat(1, 0, 0, 0), 0.01f));
  frame.AddRect({{0, 0}, {10, 10}, Rgba8(255, 0, 0)});
  frame.EndWorldCanvas();
  // Added between the two canvases, outside both, so it must end up with the screen vertices.
  frame.AddRect({{0, 0}, {10, 10}, Rgba8(0, 0, 255)});
  frame.BeginWorldCanvas(WorldCanvasMatrix({0, 0, 9}, glm::quat(1, 0, 0, 0), 0.01f));
  frame.AddRect({{0, 0}, {10, 10}, Rgba8(0, 255, 0)});
  frame.EndWorldCanvas();
  FrameBatcher batcher;
  batcher.Build(frame, Fonts());
  // Four vertices per rectangle: two rectangles in the world, one on the screen.
  ASSERT_EQ(batcher.worldVertices.size(), 8u);
  ASSERT_EQ(batcher.screenVertices.size(), 4u);
  EXPECT_EQ(batcher.worldVertices[0].color, PackColor(Rgba8(0, 255, 0)));  // 9 m away: first
  EXPECT_EQ(batcher.worldVertices[4].color, PackColor(Rgba8(255, 0, 0)));
  // World vertices already carry world positions; the unrotated canvas lies flat at its own depth.
  EXPECT_FLOAT_EQ(batcher.worldVertices[4].z, 2.0f);
  EXPECT_EQ(batcher.screenVertices[0].color, PackColor(Rgba8(0, 0, 255)));
}

TEST(Batcher, OpacityGradientAndEmptyItemsReachTheVertices) {
  RenderFrame frame;
  RectItem r;
  r.size = {20, 10};
  r.color = Rgba8(255, 0, 0);
  r.gradient = true;
  r.bottomColor = Rgba8(0, 0, 255);
  // Opacity is folded into the vertex alpha: 0.5 * 255 = 127.5, rounded to 128.
  r.opacity = 0.5f;
  frame.AddRect(r);
  frame.AddRect({{0, 0}, {0, 10}});  // no width: nothing to draw
  RectItem hidden;
  hidden.size = {5, 5};
  hidden.opacity = 0;
  frame.AddRect(hidden);
  FrameBatcher batcher;
  batcher.Build(frame, Fonts());
  // Three rectangles went in, but the one without width and the fully transparent one add no
  // vertices.
  ASSERT_EQ(batcher.screenVertices.size(), 4u);
  EXPECT_EQ(batcher.screenVertices[0].color, PackColor(Rgba8(255, 0, 0, 128)));
  // The corners run from the top edge to the bottom edge: vertex 0 takes the top colour, vertices
  // 2 and 3 lie at the bottom, and 3 shows the gradient's end colour with the same alpha.
  EXPECT_EQ(batcher.screenVertices[3].color, PackColor(Rgba8(0, 0, 255, 128)));
  EXPECT_FLOAT_EQ(batcher.screenVertices[2].x, 20.0f);
  EXPECT_FLOAT_EQ(batcher.screenVertices[2].y, 10.0f);
}

TEST(Batcher, OutlinedShadowedTextDrawsThreePassesUnderTheLetters) {
  RenderFrame frame;
  TextItem t;
  t.font = 1;
  t.outline = 2;
  t.shadowOffset = {0, 3};
  t.color = Rgba8(255, 255, 255);
  frame.AddText(t, "AB");
  FrameBatcher batcher;
  batcher.Build(frame, Fonts());
  // Shadow, outline and letters, each with two glyphs of four vertices, make 24. The passes
  // therefore start at 0, 8 and 16, and later vertices are drawn over earlier ones.
  ASSERT_EQ(batcher.screenVertices.size(), 3u * 2 * 4);
  const OverlayVertex& shadow = batcher.screenVertices[0];
  const OverlayVertex& outline = batcher.screenVertices[8];
  const OverlayVertex& letter = batcher.screenVertices[16];
  // Both are the same corner of the same letter, so the difference is the shadow offset alone.
  EXPECT_FLOAT_EQ(shadow.y - letter.y, 3.0f);
  EXPECT_LT(outline.p0, letter.p0);  // the outline reaches further out of the letter
  EXPECT_EQ(letter.color, PackColor(Rgba8(255, 255, 255)));
  EXPECT_EQ(letter.mode, static_cast<float>(OverlayMode::Text));
}

// ---- text --------------------------------------------------------------------------------

TEST(Text, AlignsInItsBoxOrAroundAnAnchor) {
  TextLayout layout;
  TextItem t;
  t.font = 1;
  t.fontSize = 30;
  TextSpan span{"Hello", Color(1.0f)};
  // Measured before the item gets a box, this is the bare size of the text, from which the
  // expected corners below are worked out.
  const glm::vec2 natural = layout.Layout(Fonts(), t, {&span, 1}, nullptr).size;
  ASSERT_GT(natural.x, 30.0f);
  struct Case {
    glm::vec2 size;
    HAlign h;
    VAlign v;
    glm::vec2 min;
  };
  const glm::vec2 pos(100, 50);
  // One rule covers all five: the corner is the position plus a share of (box - text), with share
  // 0, one half or 1. With a box of zero that turns negative, so the text is centred on the
  // position or ends at it.
  const Case cases[] = {
      {{300, 100}, HAlign::Left, VAlign::Top, pos},
      {{300, 100}, HAlign::Center, VAlign::Middle, pos + (glm::vec2(300, 100) - natural) * 0.5f},
      {{300, 100}, HAlign::Right, VAlign::Bottom, pos + glm::vec2(300, 100) - natural},
      {{0, 0}, HAlign::Center, VAlign::Middle, pos - natural * 0.5f},  // anchor point
      {{0, 0}, HAlign::Right, VAlign::Top, pos - glm::vec2(natural.x, 0)},
  };
  for (const Case& c : cases) {
    t.position = pos;
    t.size = c.size;
    t.align = c.h;
    t.verticalAlign = c.v;
    const TextBounds b = layout.Layout(Fonts(), t, {&span, 1}, nullptr);
    EXPECT_NEAR(b.min.x, c.min.x, 1e-3f);
    EXPECT_NEAR(b.min.y, c.min.y, 1e-3f);
  }
}

TEST(Text, BreaksAtNewlinesAndWrapsAtSpaces) {
  TextLayout layout;
  TextItem t;
  t.font = 1;
  t.fontSize = 20;
  // Font metrics are in units of the baked size, so they are scaled by 20 / BaseSize to match the
  // item.
  const float lineHeight = Fonts().Get(1)->LineHeight() * 20 / Fonts().Get(1)->BaseSize();
  // Captures `t` by reference: the wrapping and box width set further down apply to the later
  // calls.
  auto measure = [&](std::string_view s) {
    TextSpan span{s, Color(1.0f)};
    return layout.Layout(Fonts(), t, {&span, 1}, nullptr);
  };
  const TextBounds two = measure("one\ntwo");
  EXPECT_EQ(two.lines, 2);
  EXPECT_NEAR(two.size.y, 2 * lineHeight, 1e-3f);
  // A final newline opens another, empty line, and empty text still counts as one line of no
  // width. A caret or a box height can rely on at least one line.
  EXPECT_EQ(measure("one\n").lines, 2);
  EXPECT_EQ(measure("").lines, 1);
  EXPECT_EQ(measure("").size.x, 0.0f);

  const float word = measure("aaaa").size.x;
  t.wrap = true;
  // Wide enough for two words and the space between them, too narrow for three, so four words need
  // two lines. The zero height sets no limit.
  t.size = {word * 2.5f, 0};
  const TextBounds wrapped = measure("aaaa aaaa aaaa aaaa");
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_LE(wrapped.size.x, t.size.x);
  // A word longer than the box stays whole on its own line.
  t.size = {word * 0.5f, 0};
  EXPECT_EQ(measure("aaaa aaaa").lines, 2);
}

TEST(Text, RichSpansKeepTheirColoursSizesAndFonts) {
  TextLayout layout;
  TextItem t;
  t.font = 1;
  t.fontSize = 20;
  // The last two numbers are size and font, and 0 means taken from the item: "Big" keeps font 1, "
  // small" keeps size 20.
  const TextSpan spans[] = {{"Big", Rgba8(255, 165, 0), 60, 0}, {" small", Rgba8(255, 255, 255), 0, 2}};
  std::vector<GlyphQuad> quads;
  const TextBounds b = layout.Layout(Fonts(), t, spans, &quads);
  // Three letters and five letters. Index 3 is therefore the 's' and index 7 the last 'l'.
  ASSERT_EQ(quads.size(), 8u);  // the space has no quad
  EXPECT_EQ(quads[0].color, Rgba8(255, 165, 0));
  EXPECT_EQ(quads[0].font, 1u);
  EXPECT_EQ(quads[7].font, 2u);
  // The sizes are 60 and 20, so even a threshold of twice the height leaves room for the different
  // shapes of the letters.
  EXPECT_GT(quads[0].max.y - quads[0].min.y, 2.0f * (quads[3].max.y - quads[3].min.y));
  const Font& font = *Fonts().Get(1);
  EXPECT_NEAR(b.size.y, font.LineHeight() * 60 / font.BaseSize(), 1e-3f);  // the tallest span sets the line
  // Both spans sit on one baseline: their letters' bottoms line up.
  EXPECT_NEAR(quads[0].max.y - quads[0].scale * font.GlyphFor('B').y1,
              quads[3].max.y - quads[3].scale * Fonts().Get(2)->GlyphFor('s').y1, 1e-3f);
}

TEST(Text, KerningAndUnknownCodePoints) {
  const Font& font = *Fonts().Get(1);
  // Negative kerning pulls a pair together; a pair that needs no adjustment gives exactly zero.
  EXPECT_LT(font.Kerning('A', 'V'), 0.0f);
  EXPECT_EQ(font.Kerning('H', 'H'), 0.0f);
  const Glyph& unknown = font.GlyphFor(0x4E2D);
  // Sharing the atlas position shows that a character outside the baked set is drawn as the
  // question mark.
  EXPECT_EQ(unknown.u0, font.GlyphFor('?').u0);
  EXPECT_TRUE(font.GlyphFor(0x00E9).visible);  // é
  EXPECT_TRUE(font.GlyphFor(0x2665).visible);  // ♥
  EXPECT_FALSE(font.GlyphFor(' ').visible);
  // A space draws nothing but still has to move the pen, or words would run together.
  EXPECT_GT(font.GlyphFor(' ').advance, 0.0f);
}

TEST(Text, DecodesUtf8AndReplacesMalformedBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> codepoints;
  };
  // Malformed input costs one replacement per bad byte, and decoding resumes at the next one: E2
  // announces a longer sequence, 28 does not continue it, so only E2 is replaced, '(' is read
  // normally, and the stray A1 is replaced too. The "\xff" "a" literal is split because the hex
  // escape would otherwise swallow the 'a'.
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xc3\xa9", {0xE9}},
      {"\xe2\x82\xac!", {0x20AC, '!'}},
      {"\xf0\x9f\x98\x80", {0x1F600}},
      {"\xc3", {0xFFFD}},             // cut short at the end
      {"\xe2\x28\xa1", {0xFFFD, '(', 0xFFFD}},  // a bad continuation byte
      {"\xff" "a", {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint32_t> got;
    // The loop has no step of its own: DecodeUtf8 advances `i`, and must do so by at least one
    // byte even for bad input, or this would not end.
    for (size_t i = 0; i < c.text.size();) got.push_back(DecodeUtf8(c.text, i));
    EXPECT_EQ(got, c.codepoints);
  }
}

// ---- the null renderer, fonts and pictures ------------------------------------------------

TEST(NullRenderer, CountsWhatItIsGivenAndStillMeasuresText) {
  NullRenderer r;
  ASSERT_EQ(r.LoadFont(kContent + "/fonts/DejaVuSans.ttf"), 1u);
  RenderFrame frame;
  frame.AddMesh(MeshKind::Box, glm::mat4(1.0f), Material{});
  frame.AddMesh(MeshKind::Sphere, glm::mat4(1.0f), Material{});
  frame.AddRect({{0, 0}, {10, 10}});
  // No picture was loaded for this sprite; it is counted all the same.
  frame.AddSprite(SpriteItem{});
  frame.BeginWorldCanvas(glm::mat4(1.0f));
  frame.AddText(TextItem{}, "bar");
  frame.EndWorldCanvas();
  r.Render(frame);
  r.Render(frame);
  EXPECT_EQ(r.Totals().frames, 2);
  // Totals add up over both frames: two meshes drawn twice make 4. The text on the world canvas
  // counts as a text and as a world item.
  EXPECT_EQ(r.Totals().meshes, 4);
  EXPECT_EQ(r.Totals().rects, 2);
  EXPECT_EQ(r.Totals().sprites, 2);
  EXPECT_EQ(r.Totals().texts, 2);
  EXPECT_EQ(r.Totals().worldItems, 2);
  EXPECT_EQ(r.Stats().drawCalls, 0);
  // Stats describe the latest frame only: two meshes and the floor, not doubled.
  EXPECT_EQ(r.Stats().meshInstances, 3);  // with the floor

  LogCapture log;
  // The false result says that no file was written, but the request is still counted and logged.
  EXPECT_FALSE(r.Screenshot("shot.png"));
  EXPECT_EQ(r.Totals().screenshots, 1);
  EXPECT_TRUE(log.Contains("shot.png"));
  Image image;
  EXPECT_FALSE(r.ReadPixels(&image));

  TextItem t;
  t.fontSize = 40;
  // The item names no font, so its default has to lead to the one loaded above. Measuring must
  // work here because layout depends on it even when nothing is drawn.
  EXPECT_GT(r.MeasureText(t, "Hello").size.x, 40.0f);
}

TEST(NullRenderer, MissingOrBrokenFontsAndPicturesAreRefusedWithALogLine) {
  NullRenderer r;
  LogCapture log;
  EXPECT_EQ(r.LoadFont(kContent + "/fonts/missing.ttf"), 0u);
  EXPECT_TRUE(log.Contains("missing.ttf"));
  // This file exists and can be read, so it gets past the missing-file case and must be refused
  // for its content.
  EXPECT_EQ(r.LoadFont(kContent + "/fonts/LICENSE-DejaVu.txt"), 0u);
  EXPECT_TRUE(log.Contains("not a TrueType font"));
  EXPECT_EQ(r.LoadSprite(kContent + "/nothing.png"), 0u);
  EXPECT_TRUE(log.Contains("nothing.png"));
  // Without a font, text measures empty instead of failing.
  EXPECT_EQ(r.MeasureText(TextItem{}, "x").size, glm::vec2(0.0f));
}

TEST(NullRenderer, PicturesLoadOncePerPathAndReportTheirSize) {
  const std::string path = std::string(RAGFIGHT_TEST_OUTPUT_DIR) + "/picture_3x2.png";
  Image image;
  image.width = 3;
  image.height = 2;
  image.rgba.assign(3 * 2 * 4, 200);
  std::string error;
  ASSERT_TRUE(SavePng(path, image, &error)) << error;
  NullRenderer r;
  const SpriteId id = r.LoadSprite(path);
  ASSERT_NE(id, 0u);
  // The path identifies the picture: a second request returns the first id instead of a new
  // sprite.
  EXPECT_EQ(r.LoadSprite(path), id);
  EXPECT_EQ(r.SpriteSize(id), glm::ivec2(3, 2));
  // An id that was not handed out has size zero, so callers can ask without checking first.
  EXPECT_EQ(r.SpriteSize(99), glm::ivec2(0));
  Image back;
  ASSERT_TRUE(LoadImageFile(path, &back, &error));
  EXPECT_EQ(back.rgba, image.rgba);
}

TEST(RenderFrame, SpansKeepTheirTextAfterTheCallerLetsGo) {
  RenderFrame frame;
  {
    // These strings die at the closing brace while the frame lives on, so the frame must hold its
    // own copy of the characters.
    std::string first = "first", second = "second";
    const TextSpan spans[] = {{first, Color(1.0f)}, {second, Color(0.5f)}};
    frame.AddRichText(TextItem{}, spans);
  }
  std::string third = "third";
  frame.AddText(TextItem{}, third);
  // Overwrites the characters in place: a frame that merely pointed at them would now show x's.
  third = "xxxxx";
  ASSERT_EQ(frame.Overlay().size(), 2u);
  auto a = frame.Spans(frame.Overlay()[0]);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].text, "first");
  EXPECT_EQ(a[1].text, "second");
  EXPECT_EQ(a[1].color, Color(0.5f));
  EXPECT_EQ(frame.Spans(frame.Overlay()[1])[0].text, "third");
  frame.Clear();
  EXPECT_TRUE(frame.Overlay().empty());
}

TEST(RenderFrame, WorldCanvasMatrixPlacesThePivotAndRunsYDown) {
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // One canvas unit is 0.01 m, and the last argument names the canvas point that lands on the
  // given position.
  const glm::mat4 m = WorldCanvasMatrix({1, 2, 3}, turn, 0.01f, {50, 10});
  auto at = [&](glm::vec2 p) { return glm::vec3(m * glm::vec4(p, 0, 1)); };
  EXPECT_NEAR(glm::distance(at({50, 10}), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  // 100 units to the right are 100 * 0.01 = 1 m along the canvas's turned x axis.
  EXPECT_NEAR(glm::distance(at({150, 10}) - at({50, 10}), turn * glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  // Canvas y grows downwards and world y upwards, hence the minus sign. The turn about the y axis
  // does not affect this direction.
  EXPECT_NEAR(glm::distance(at({50, 110}) - at({50, 10}), glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
}

// ---- the window, headless -----------------------------------------------------------------

TEST(Window, HeadlessHasNoContextButPassesInjectedInputOn) {
  Window window;
  WindowOptions options;
  options.headless = true;
  options.width = 800;
  options.height = 450;
  ASSERT_TRUE(window.Open(options));
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.IsHeadless());
  EXPECT_FALSE(window.HasContext());
  EXPECT_EQ(window.FramebufferWidth(), 800);
  // Without a graphics context the factory must hand out the null renderer, which is what headless
  // runs depend on.
  EXPECT_TRUE(CreateRenderer(window)->IsNull());

  std::vector<std::string> seen;
  // The callbacks write into `seen` by reference, so that list is declared before them and has to
  // outlive the injected events.
  InputCallbacks callbacks;
  callbacks.onMouseButton = [&](const MouseButtonEvent& e) {
    seen.push_back("button " + std::to_string(e.button) + (e.action == InputAction::Press ? " down" : " up"));
  };
  callbacks.onCursor = [&](const CursorEvent& e) { seen.push_back("cursor " + std::to_string(int(e.x))); };
  callbacks.onKey = [&](const KeyEvent& e) { seen.push_back("key " + std::to_string(e.key)); };
  callbacks.onScroll = [&](const ScrollEvent& e) { seen.push_back("scroll " + std::to_string(int(e.dy))); };
  callbacks.onResize = [&](int w, int h, int, int) {
    seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
  };
  // Has to come before the injections, since the test expects each event in the list as soon as it
  // is injected.
  window.SetInputCallbacks(callbacks);
  window.InjectCursor({120, 40});
  window.InjectMouseButton({mouse::kLeft, InputAction::Press, 0, 120, 40});
  window.InjectKey({keys::kA, 0, InputAction::Press, 0});
  window.InjectScroll({0, -1});
  window.InjectResize(640, 360);
  EXPECT_TRUE(window.MouseButtonDown(mouse::kLeft));
  EXPECT_TRUE(window.KeyDown(keys::kA));
  EXPECT_FALSE(window.KeyDown(keys::kD));
  // A key code far outside the known range must read as not pressed instead of indexing past the
  // key table.
  EXPECT_FALSE(window.KeyDown(100000));
  EXPECT_EQ(window.Cursor().x, 120);
  window.InjectMouseButton({mouse::kLeft, InputAction::Release, 0, 130, 40});
  window.InjectKey({keys::kA, 0, InputAction::Release, 0});
  // The queries follow the releases too, so the window keeps the current state besides passing
  // events on.
  EXPECT_FALSE(window.MouseButtonDown(mouse::kLeft));
  EXPECT_FALSE(window.KeyDown(keys::kA));
  EXPECT_EQ(window.Width(), 640);
  // The order matters as much as the content. The key callback leaves out the action, so press and
  // release both appear as "key 65".
  const std::vector<std::string> expected = {"cursor 120", "button 0 down", "key 65", "scroll -1",
                                             "size 640x360", "button 0 up", "key 65"};
  EXPECT_EQ(seen, expected);

  EXPECT_FALSE(window.Gamepad(0).connected);
  GamepadState pad;
  pad.connected = true;
  pad.buttons[pad::kA] = true;
  pad.axes[pad::kLeftX] = -0.5f;
  // Goes to slot 1, while slot 0 was seen to be empty just before: the state must not leak to
  // other slots.
  window.InjectGamepad(1, pad);
  EXPECT_TRUE(window.Gamepad(1).buttons[pad::kA]);
  EXPECT_EQ(window.Gamepad(1).axes[pad::kLeftX], -0.5f);
  // A slot that received nothing answers with a disconnected pad.
  EXPECT_FALSE(window.Gamepad(7).connected);
  window.ClearInjectedGamepads();
  EXPECT_FALSE(window.Gamepad(1).connected);

  window.ToggleFullscreen();
  EXPECT_TRUE(window.IsFullscreen());
  // Closing is only a request: the window sets a flag, and ending the run is up to whoever reads
  // it.
  window.RequestClose();
  EXPECT_TRUE(window.ShouldClose());
}

}  // namespace
}  // namespace rf
