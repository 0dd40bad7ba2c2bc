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
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A scratch content folder beside a secret file outside it.
struct Scratch {
  Scratch() {
    base = fs::temp_directory_path() / ("ragfight_content_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "content";
    Write(root / "build.json", R"({"scenes": []})");
    Write(root / "Item/0_Brenno.json", R"({"record": "TestCard", "item_name": "Brenno"})");
    Write(base / "secret.json", R"({"record": "TestCard", "item_name": "Secret"})");
    fs::create_directory_symlink(base, root / "Item/escape");
    fs::create_symlink(base / "secret.json", root / "Item/linked.json");
  }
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
  EXPECT_EQ(Resources::Load<TestCard>("Item/0_Brenno"), card) << "records are shared";

  auto all = Resources::LoadAll<TestCard>("Item");
  ASSERT_EQ(all.size(), 2u) << "the bad card is refused, the others load";
  EXPECT_EQ(all[0]->assetName, "0_Brenno");
  EXPECT_EQ(all[1]->assetName, "1_Kilat");
  EXPECT_TRUE(log.Contains("Content error in Item/2_Odd.json at /item_cost: expected an integer, found a string"));

  EXPECT_FALSE(Resources::Load<TestCard>("Item/9_Nobody"));
  EXPECT_TRUE(log.Contains("Item/9_Nobody"));
}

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Scratch s;
    Write(s.root / "build.json", R"({"scenes": ["Good", "Bad"]})");
    Write(s.root / "scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
    Write(s.root / "scenes/Bad.json", c.scene);
    World w(s.root.string());
    ASSERT_TRUE(w.engine.LoadSceneNow("Good"));
    LogCapture log;
    EXPECT_FALSE(w.engine.LoadSceneNow("Bad"));
    EXPECT_TRUE(log.Contains(c.expected)) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    EXPECT_NE(Object::Find("Keep"), nullptr);
  }
}

TEST(Content, PathsNeverLeaveTheContentRoot) {
  Scratch s;
  World w(s.root.string());
  ASSERT_TRUE(Resources::Load<TestCard>("Item/0_Brenno"));
  // Stored player values flow into these paths, so each of these must yield nothing.
  const char* hostile[] = {"Item/../../secret", "../secret", "/etc/passwd", "Item/escape/secret", "Item/linked",
                           "Item/..\\..\\secret", ""};
  for (const char* p : hostile) {
    SCOPED_TRACE(p);
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TestCard>(p));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(w.engine.content().Resolve(p, ".json"));
  }
  EXPECT_EQ(w.engine.content().List("Item", ".json"), (std::vector<std::string>{"Item/0_Brenno"}))
      << "a link to a file outside is not listed";
  EXPECT_TRUE(w.engine.content().List("../", ".json").empty());
}

TEST(Content, ModsAddToAndReplaceTheContent) {
  Scratch s;
  const fs::path mod = s.base / "mod";
  Write(mod / "Item/0_Brenno.json", R"({"record": "TestCard", "item_name": "Brenno Deluxe"})");
  Write(mod / "Item/5_Extra.json", R"({"record": "TestCard", "item_name": "Extra"})");
  World w(s.root.string(), {mod.string()});
  auto all = Resources::LoadAll<TestCard>("Item");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->item_name, "Brenno Deluxe");
  EXPECT_EQ(all[1]->item_name, "Extra");
}

}  // namespace
}  // namespace rf::test
