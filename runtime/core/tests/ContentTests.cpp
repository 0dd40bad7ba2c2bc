// Content: records and templates by path and folder, mods, errors that name file and JSON path,
// and the content-root boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Probe.h"

namespace fs = std::filesystem;

namespace rf::test {
namespace {

void Write(const fs::path& p, const std::string& text) {
  // Lets a test name a nested path such as "scenes/Good.json" without making its folders first.
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // engine reads it. An existing file is truncated, which is how tests replace the default card.
  std::ofstream(p) << text;
}

// A scratch content folder beside a secret file outside it.
struct Scratch {
  Scratch() {
    // The process id and the test name keep parallel runs apart. Two Scratch objects alive in one
    // test would share this folder, so the loops below build a new one per case after the last is
    // destroyed.
    base = fs::temp_directory_path() / ("ragfight_content_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same id may have left; creating the links again would
    // otherwise throw.
    fs::remove_all(base);
    root = base / "content";
    Write(root / "build.json", R"({"scenes": []})");
    Write(root / "Item/0_Brenno.json", R"({"record": "TestCard", "item_name": "Brenno"})");
    Write(base / "secret.json", R"({"record": "TestCard", "item_name": "Secret"})");
    // The link leads to the folder above the root, so "Item/escape/secret" would reach secret.json
    // if links were followed.
    fs::create_directory_symlink(base, root / "Item/escape");
    fs::create_symlink(base / "secret.json", root / "Item/linked.json");
  }
  // remove_all deletes the links themselves and does not follow them, so the cycle through
  // "escape" is harmless here.
  ~Scratch() { fs::remove_all(base); }
  fs::path base, root;
};

TEST(Content, RecordsLoadByPathAndByFolderWithTheirAssetNames) {
  World w;
  LogCapture log;
  auto card = Resources::Load<TestCard>("Item/0_Brenno");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->assetName, "0_Brenno");
  EXPECT_EQ(card->item_name, "Brenno");
  EXPECT_EQ(card->weights, (std::vector<float>{1, 0.5f}));
  ASSERT_TRUE(card->model);
  EXPECT_EQ(card->model->AssetName(), "Brenno");
  // Compares pointers, so a second load must return the same record and not an equal copy.
  EXPECT_EQ(Resources::Load<TestCard>("Item/0_Brenno"), card) << "records are shared";

  auto all = Resources::LoadAll<TestCard>("Item");
  ASSERT_EQ(all.size(), 2u) << "the bad card is refused, the others load";
  EXPECT_EQ(all[0]->assetName, "0_Brenno");
  EXPECT_EQ(all[1]->assetName, "1_Kilat");
  // The refused card is reported by the folder load above, which is why the capture starts before
  // it.
  EXPECT_TRUE(log.Contains("Content error in Item/2_Odd.json at /item_cost: expected an integer, found a string"));

  EXPECT_FALSE(Resources::Load<TestCard>("Item/9_Nobody"));
  EXPECT_TRUE(log.Contains("Item/9_Nobody"));
}

// The number cases fail at different stages. 1e400 overflows a double, so the parser refuses it
// and gives a line and column; 1e39 fits a double but not a float, so the field reader refuses it
// and gives a JSON path. In the quaternion each 3e38 fits a float, but the length, about 4.2e38,
// does not. 4294967296 is 2^32, which would wrap to 0 if cut down to 32 bits.
TEST(Content, ErrorsNameTheFileAndTheJsonPath) {
  struct Case {
    const char* scene;
    const char* expected;
  };
  // Each bad scene is refused with one clear line; the engine goes on.
  const Case cases[] = {
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "label": 7}]}]})",
       "Content error in scenes/Bad.json at /objects/0/components/0/label: expected a string, found an integer"},
      {R"({"objects": [{"components": [{"type": "Nothing"}]}]})",
       "Content error in scenes/Bad.json at /objects/0/components/0/type: unknown component \"Nothing\""},
      {R"({"objects": [{"components": [{"type": "Probe", "target": "Ghost/Arm"}]}]})",
       "Content error in scenes/Bad.json at /objects/0/components/0/target: no object at \"Ghost/Arm\""},
      {R"({"objects": [{"components": [{"type": "Probe", "lable": "x"}]}]})",
       "Content error in scenes/Bad.json at /objects/0/components/0/lable: Probe has no field \"lable\""},
      {R"({"objects": [{"template": "Fighters/Nobody"}]})",
       "Content error in Fighters/Nobody: resource not found"},
      {"{\"objects\": [\n  {\"name\": \"X\",}\n]}", "Content error in scenes/Bad.json: bad JSON at line 2, column 16"},
      {R"({"objects": [{"position": [1e400, 0, 0]}]})",
       "Content error in scenes/Bad.json: bad JSON at line 1, column 28: number overflow parsing '1e400'"},
      {R"({"objects": [{"position": [0, 1e39, 0]}]})",
       "Content error in scenes/Bad.json at /objects/0/position/1: expected a number within the float range, found 1e+39"},
      {R"({"objects": [{"position": ["inf", 0, 0]}]})",
       "Content error in scenes/Bad.json at /objects/0/position/0: expected a number, found a string"},
      {R"({"objects": [{"rotation": [3e38, 3e38, 0, 1]}]})",
       "Content error in scenes/Bad.json at /objects/0/rotation: a rotation quaternion's length must stay within the float range"},
      {R"({"objects": [{"scale": [1, 0, 1]}]})", "Content error in scenes/Bad.json at /objects/0/scale/1: must not be 0"},
      {R"({"objects": [{"layer": 4294967296}]})",
       "Content error in scenes/Bad.json at /objects/0/layer: expected an integer from -2147483648 to 2147483647, found 4294967296"},
      {R"({"objects": [{"layer": 32}]})", "Content error in scenes/Bad.json at /objects/0/layer: must be from 0 to 31, found 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Scratch s;
    Write(s.root / "build.json", R"({"scenes": ["Good", "Bad"]})");
    Write(s.root / "scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
    Write(s.root / "scenes/Bad.json", c.scene);
    World w(s.root.string());
    // A scene must be active first, or there would be nothing to show that the failed load left it
    // alone.
    ASSERT_TRUE(w.engine.LoadSceneNow("Good"));
    // Starts after the good load, so the lines printed on a mismatch belong to the bad scene.
    LogCapture log;
    EXPECT_FALSE(w.engine.LoadSceneNow("Bad"));
    EXPECT_TRUE(log.Contains(c.expected)) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    // The name alone could survive while the objects were lost, so the old scene's object is
    // looked up too.
    EXPECT_NE(Object::Find("Keep"), nullptr);
  }
}

TEST(Content, PathsNeverLeaveTheContentRoot) {
  Scratch s;
  World w(s.root.string());
  // Shows that the plain path works, so the nulls below come from refusal and not from a broken
  // setup.
  ASSERT_TRUE(Resources::Load<TestCard>("Item/0_Brenno"));
  // Stored player values flow into these paths, so each of these must yield nothing.
  // "Item/" + a stored character "../Item/0_Brenno" climbs out and back in: it names a real card,
  // so only the refusal of ".." keeps it out.
  const char* hostile[] = {"Item/../../secret",      "../secret",   "/etc/passwd",          "Item/escape/secret",
                           "Item/linked",            "Item/..\\..\\secret", "Item/../Item/0_Brenno", "../content/Item/0_Brenno",
                           "Item/./../Item/0_Brenno", ""};
  for (const char* p : hostile) {
    SCOPED_TRACE(p);
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TestCard>(p));
    // Exactly one line: a refusal is neither silent nor reported twice.
    EXPECT_EQ(log.Lines().size(), 1u);
    // Asks the path resolver directly as well, so a null record cannot merely mean that the file
    // failed to parse.
    EXPECT_FALSE(w.engine.content().Resolve(p, ".json"));
  }
  EXPECT_EQ(w.engine.content().List("Item", ".json"), (std::vector<std::string>{"Item/0_Brenno"}))
      << "a link to a file outside is not listed";
  EXPECT_TRUE(w.engine.content().List("../", ".json").empty());
}

TEST(Content, RecordFieldsOutsideTheirTypeOrRangeAreRefused) {
  struct Case {
    const char* card;
    const char* expected;  // after "Content error in Item/0_Brenno.json"
  };
  // The integer cases sit just past what 32 bits hold, while -1 and the weight 2 fit their types
  // and break the field's own range. The last case overflows a double, so the parser stops at
  // column 36, where the number begins, and no JSON path is given.
  const Case cases[] = {
      {R"({"record": "TestCard", "item_cost": 3000000000})",
       " at /item_cost: expected an integer from -2147483648 to 2147483647, found 3000000000"},
      {R"({"record": "TestCard", "item_cost": -3000000000})",
       " at /item_cost: expected an integer from -2147483648 to 2147483647, found -3000000000"},
      {R"({"record": "TestCard", "item_cost": 12.5})", " at /item_cost: expected an integer, found a number"},
      {R"({"record": "TestCard", "item_cost": -1})", " at /item_cost: must be at least 0, found -1"},
      {R"({"record": "TestCard", "weights": [1, 2]})", " at /weights/1: must be from 0 to 1, found 2"},
      {R"({"record": "TestCard", "weights": [1e39]})",
       " at /weights/0: expected a number within the float range, found 1e+39"},
      {R"({"record": "TestCard", "weights": [-1e400]})", ": bad JSON at line 1, column 36: number overflow parsing '-1e400'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    Scratch s;
    Write(s.root / "Item/0_Brenno.json", c.card);
    // A good neighbour at the largest int, 2147483647, shows that the limit is inclusive and that
    // one bad card does not spoil the next.
    Write(s.root / "Item/1_Kilat.json", R"({"record": "TestCard", "item_cost": 2147483647})");
    World w(s.root.string());
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TestCard>("Item/0_Brenno"));
    EXPECT_TRUE(log.Contains(std::string("Content error in Item/0_Brenno.json") + c.expected))
        << (log.Lines().empty() ? "" : log.Lines()[0]);
    auto kilat = Resources::Load<TestCard>("Item/1_Kilat");
    ASSERT_TRUE(kilat) << "the top of the range still loads";
    EXPECT_EQ(kilat->item_cost, 2147483647);
  }
}

TEST(Content, AFolderListingSkipsFilesWhoseKindIsNotAName) {
  Scratch s;
  Write(s.root / "Item/1_Number.json", R"({"record": 5})");
  World w(s.root.string());
  // Scratch also puts two links in this folder, so a count of one means that they are left out
  // along with the numeric kind.
  auto all = Resources::LoadAll<TestCard>("Item");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->assetName, "0_Brenno");
}

// A scene of `depth` objects, each the only child of the one before.
std::string NestedScene(int depth) {
  std::string s = R"({"objects": [)";
  // The innermost "{}" is an object itself, so the loop runs depth - 1 times. Depth 3 gives
  // {"objects": [{"children": [{"children": [{}]}]}]}.
  for (int i = 1; i < depth; ++i) s += R"({"children": [)";
  s += "{}";
  for (int i = 1; i < depth; ++i) s += "]}";
  return s + "]}";
}

TEST(Content, TreesNestingTooDeepAreRefused) {
  Scratch s;
  // 64 is the deepest tree allowed and 65 the first refused, so the pair pins the limit from both
  // sides.
  Write(s.root / "scenes/Deep64.json", NestedScene(64));
  Write(s.root / "scenes/Deep65.json", NestedScene(65));
  Write(s.root / "scenes/Deep10000.json", NestedScene(10000));
  // Templates that each hold the one before: 60 deep in all, and 70.
  Write(s.root / "Chain/0.json", R"({"object": {}})");
  // Chain/N expands to N + 1 nested objects, so Chain/59 is 60 deep and Chain/69 is 70.
  for (int i = 1; i < 70; ++i)
    Write(s.root / ("Chain/" + std::to_string(i) + ".json"),
          R"({"object": {"children": [{"template": "Chain/)" + std::to_string(i - 1) + R"("}]}})");
  Write(s.root / "scenes/Chain60.json", R"({"objects": [{"template": "Chain/59"}]})");
  Write(s.root / "scenes/Chain70.json", R"({"objects": [{"template": "Chain/69"}]})");
  // The template stands at the third level and is 63 deep itself, so its last object lands at 2 +
  // 63 = 65. Neither the scene nor the template is too deep alone; the depth has to carry over
  // from one into the other.
  Write(s.root / "scenes/Under.json", R"({"objects": [{"children": [{"children": [{"template": "Chain/62"}]}]}]})");
  // A template that contains itself has no finite depth, and the test expects the loop to be named
  // instead of the depth limit.
  Write(s.root / "Loop.json", R"({"object": {"children": [{"template": "Loop"}]}})");
  Write(s.root / "scenes/Loop.json", R"({"objects": [{"template": "Loop"}]})");
  Write(s.root / "build.json",
        R"({"scenes": ["Deep64", "Deep65", "Deep10000", "Chain60", "Chain70", "Under", "Loop"]})");
  World w(s.root.string());

  EXPECT_TRUE(w.engine.LoadSceneNow("Deep64"));
  // Loaded last of the good scenes, so it is the one that must stay active through the refusals
  // below.
  EXPECT_TRUE(w.engine.LoadSceneNow("Chain60"));
  std::string at65 = "/objects/0";
  // "/objects/0" is the first object and each step goes one deeper, so 64 steps name the 65th, the
  // first one over the limit.
  for (int i = 0; i < 64; ++i) at65 += "/children/0";
  struct Case {
    const char* scene;
    std::string expected;
  };
  const Case cases[] = {
      {"Deep65", "Content error in scenes/Deep65.json at " + at65 + ": objects nest more than 64 deep"},
      {"Deep10000", "objects nest more than 64 deep"},
      {"Chain70", "more than 64 deep"},
      {"Under", "Content error in scenes/Under.json at /objects/0/children/0/children/0: objects nest more than 64 deep"},
      {"Loop", "Content error in Loop: refers to itself in a loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    LogCapture log;
    EXPECT_FALSE(w.engine.LoadSceneNow(c.scene));
    EXPECT_TRUE(log.Contains(c.expected)) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Chain60");
  }
}

TEST(Content, ModsAddToAndReplaceTheContent) {
  Scratch s;
  // The mod lies beside the content root, not in it, so its files are found only through the list
  // passed to World. Scratch removes it with the rest.
  const fs::path mod = s.base / "mod";
  Write(mod / "Item/0_Brenno.json", R"({"record": "TestCard", "item_name": "Brenno Deluxe"})");
  Write(mod / "Item/5_Extra.json", R"({"record": "TestCard", "item_name": "Extra"})");
  World w(s.root.string(), {mod.string()});
  auto all = Resources::LoadAll<TestCard>("Item");
  // Two and not three: the mod's 0_Brenno has the same relative path as the base card and takes
  // its place, while 5_Extra is new and sorts after it.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->item_name, "Brenno Deluxe");
  EXPECT_EQ(all[1]->item_name, "Extra");
}

}  // namespace
}  // namespace rf::test
