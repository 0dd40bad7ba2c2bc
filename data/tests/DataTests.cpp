// The authored records: every field read by name, the defaults of an unedited record, asset
// names, and cards looked up by path and by folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "data/BoneJoint.h"
#include "data/Card.h"
#include "data/DataTypes.h"
#include "data/EnemyData.h"
#include "data/ItemCard.h"
#include "data/Level.h"
#include "data/ModelMesh.h"
#include "data/MuscleSetting.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/render/Picture.h"

namespace rf {
namespace {

// Holds the two kinds of embedded record, as the card catalogue and the rumble ladder do.
class Catalogue : public Component {
  RF_COMPONENT(Catalogue)
 public:
  // Card and Level are plain structs held by value, so a scene writes their fields inline instead
  // of naming a record to load.
  std::vector<Card> cards;
  std::vector<Level> levels;
  static void Describe(TypeBuilder<Catalogue>& t) { t.Field("cards", &Catalogue::cards).Field("levels", &Catalogue::levels); }
};

// Options runs while the engine member is being initialised, so the picture loader, the record
// kinds and the Catalogue component are registered before the Engine constructor receives the
// content root.
struct DataWorld {
  explicit DataWorld(std::string root = RAGFIGHT_DATA_TEST_CONTENT) : engine(Options(std::move(root))) {}
  static EngineOptions Options(std::string root) {
    SetLogToStderr(false);
    RegisterPictureLoader();
    RegisterDataTypes();
    TypeRegistry::AddComponent<Catalogue>();
    EngineOptions o;
    o.contentRoot = std::move(root);
    return o;
  }
  Engine engine;
};

// ASSERT is used where later lines dereference or index the result, because a failed EXPECT would
// let the test run on into a null pointer or past the end of the list.
TEST(Records, EnemyRungReadsEveryFieldAndItsMoves) {
  DataWorld w;
  auto boss = Resources::Load<EnemyData>("Enemies/Boss");
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->assetName, "Boss");
  EXPECT_EQ(boss->maxHP, 250);
  EXPECT_EQ(boss->maxSTM, 8);
  EXPECT_EQ(boss->mvSpeed, 6);
  EXPECT_EQ(boss->attackDamage, 12);
  EXPECT_FLOAT_EQ(boss->attackRange, 0.9f);
  EXPECT_FLOAT_EQ(boss->attackCD, 0.5f);
  EXPECT_FLOAT_EQ(boss->attackRate, 1.5f);
  EXPECT_EQ(boss->scale, Vec3(1.5f));
  ASSERT_TRUE(boss->model);
  // The prototype's name shows that the reference reached the intended template, not merely some
  // template.
  EXPECT_EQ(boss->model->Prototype().name, "Grunt");
  ASSERT_TRUE(boss->model_mesh);
  EXPECT_EQ(boss->model_mesh->mesh, MeshKind::Capsule);
  ASSERT_TRUE(boss->model_mat);
  EXPECT_EQ(boss->model_mat->color, Color(0.8f, 0.1f, 0.1f, 1));
  EXPECT_EQ(boss->desc, "The first boss");

  ASSERT_EQ(boss->skills.size(), 2u);
  const SkillData& kick = *boss->skills[0];
  EXPECT_EQ(kick.assetName, "Roundhouse") << "the asset name is the animation state";
  EXPECT_EQ(kick.stamina, 1) << "default cost";
  EXPECT_EQ(kick.atkMult, 1);
  EXPECT_FLOAT_EQ(kick.transitionTime, 0.1f);
  EXPECT_FLOAT_EQ(kick.offsetTime, 0.2f);
  EXPECT_EQ(kick.force, Vec3(2, 1, 0));
  ASSERT_TRUE(kick.bodyPath);
  EXPECT_EQ(kick.bodyPath->path, "Marionette/Torso/Thigh.R/Calve.R/Foot.R");
  ASSERT_TRUE(kick.icon);
  EXPECT_EQ(kick.triggerName, "kick");
  // SkillData's default cost is 1, so a 0 here can only have come from the record: an explicit
  // zero is kept, not taken for a missing value.
  EXPECT_EQ(boss->skills[1]->stamina, 0);
  // Comparing two shared_ptr compares addresses, so this passes only if both routes lead to the
  // same object; an equal copy would fail.
  EXPECT_EQ(Resources::Load<SkillData>("Skills/Roundhouse"), boss->skills[0]) << "records are shared";
}

// Fields that a record leaves out keep the member initialisers of its class. The arm and chest
// records are the counterpart: their checked values differ from the defaults, so they prove that
// the files were read.
TEST(Records, AnUneditedRecordHoldsItsDefaults) {
  DataWorld w;
  auto plain = Resources::Load<EnemyData>("Enemies/Plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->maxHP, 0);
  EXPECT_EQ(plain->scale, Vec3(1, 1, 1));
  EXPECT_FALSE(plain->model_mesh);
  EXPECT_FALSE(plain->model_mat);
  EXPECT_TRUE(plain->skills.empty());

  auto muscle = Resources::Load<MuscleSetting>("Muscles/Default");
  ASSERT_TRUE(muscle);
  EXPECT_EQ(muscle->MappingWeight, 1);
  EXPECT_EQ(muscle->PinWeight, 1);
  EXPECT_EQ(muscle->MuscleWeight, 1);
  EXPECT_EQ(muscle->MuscleDamper, 1);
  auto arm = Resources::Load<MuscleSetting>("Muscles/Arm");
  EXPECT_FLOAT_EQ(arm->MappingWeight, 0.9f);
  EXPECT_FLOAT_EQ(arm->MuscleDamper, 0.6f);

  auto chest = Resources::Load<BoneJoint>("Muscles/Chest");
  ASSERT_TRUE(chest);
  EXPECT_FLOAT_EQ(chest->rbMass, 3.5f);
  EXPECT_EQ(chest->xSpring, 800);
  EXPECT_EQ(chest->yzDamper, 15);
}

TEST(Records, CharacterCardsByPathAndByFolder) {
  DataWorld w;
  LogCapture log;
  auto brenno = Resources::Load<ItemCard>("Item/0_Brenno");
  ASSERT_TRUE(brenno);
  EXPECT_EQ(brenno->assetName, "0_Brenno");
  EXPECT_EQ(brenno->item_name, "Brenno");
  EXPECT_EQ(brenno->item_cost, 0);
  EXPECT_TRUE(brenno->item_img);
  EXPECT_TRUE(brenno->model);

  // The checks below index the result, so they also pin its order: 0_Brenno comes first.
  auto all = Resources::LoadAll<ItemCard>("Item");
  ASSERT_EQ(all.size(), 2u) << "records of another kind in the folder are skipped";
  EXPECT_EQ(all[0]->assetName, "0_Brenno");
  EXPECT_EQ(all[1]->item_cost, 150);
  // Load answers null both for a path with no record and for a record of a different kind, so
  // callers need only one test.
  EXPECT_FALSE(Resources::Load<ItemCard>("Item/9_Nobody"));
  EXPECT_FALSE(Resources::Load<ItemCard>("Item/Stray")) << "a muscle setting is not a card";
}

TEST(Records, CardsAndLevelsAreEmbeddedByValue) {
  DataWorld w;
  // The scene has to be loaded first, since Find looks the object up by name among what the scene
  // created.
  ASSERT_TRUE(w.engine.LoadSceneNow("Catalogue"));
  auto* c = Object::Find("Catalogue")->GetComponent<Catalogue>();
  ASSERT_EQ(c->cards.size(), 3u);
  EXPECT_EQ(c->cards[0].text, "<color=orange>+1</color> HP");
  EXPECT_TRUE(c->cards[0].sprite);
  EXPECT_FALSE(c->cards[1].sprite);
  EXPECT_TRUE(c->cards[2].text.empty());
  ASSERT_EQ(c->levels.size(), 2u);
  EXPECT_EQ(c->levels[0].jumlah, 3);
  EXPECT_TRUE(c->levels[0].enemy);
  // A count of 0 with no enemy is a valid level: the lower bound of jumlah is inclusive, so 0
  // loads while the -1 in the last test is refused.
  EXPECT_EQ(c->levels[1].jumlah, 0);
  EXPECT_FALSE(c->levels[1].enemy);
}

// Each case writes one bad file into a scratch content folder, loads it, and expects both a
// refused load and a log line with the file, the JSON pointer of the field and the reason.
TEST(Records, ValuesOutsideWhatTheGameCanUseAreRefusedNamingTheField) {
  struct Case {
    const char* file;  // below the content folder
    const char* json;
    const char* expected;
  };
  // The numbers fall on different limits. 3000000000 does not fit a 32-bit int, so it fails on
  // type before any minimum applies; 1e39 is beyond the largest float, about 3.4e38; 1e30 fits a
  // float but exceeds the mass limit of 1000000. In /scale/1 the index counts from 0, so it names
  // the y component.
  const Case cases[] = {
      {"Item/0_Brenno.json", R"({"record": "ItemCard", "item_cost": -5})",
       "Content error in Item/0_Brenno.json at /item_cost: must be at least 0, found -5"},
      {"Item/0_Brenno.json", R"({"record": "ItemCard", "item_cost": 3000000000})",
       "Content error in Item/0_Brenno.json at /item_cost: expected an integer from -2147483648 to 2147483647, found 3000000000"},
      {"Enemies/Boss.json", R"({"record": "EnemyData", "maxHP": "inf"})",
       "Content error in Enemies/Boss.json at /maxHP: expected a number, found a string"},
      {"Enemies/Boss.json", R"({"record": "EnemyData", "attackDamage": 1e39})",
       "Content error in Enemies/Boss.json at /attackDamage: expected a number within the float range, found 1e+39"},
      {"Enemies/Boss.json", R"({"record": "EnemyData", "scale": [1.5, 0, 1.5]})",
       "Content error in Enemies/Boss.json at /scale/1: must not be 0"},
      {"Muscles/Chest.json", R"({"record": "BoneJoint", "rbMass": -1})",
       "Content error in Muscles/Chest.json at /rbMass: must be above 0 and at most 1000000, found -1"},
      {"Muscles/Chest.json", R"({"record": "BoneJoint", "rbMass": 1e30})",
       "Content error in Muscles/Chest.json at /rbMass: must be above 0 and at most 1000000, found 1e+30"},
      {"Muscles/Arm.json", R"({"record": "MuscleSetting", "MuscleWeight": 1e39})",
       "Content error in Muscles/Arm.json at /MuscleWeight: expected a number within the float range, found 1e+39"},
      {"Looks/Odd.json", R"({"record": "ModelMesh", "mesh": 99})", "Content error in Looks/Odd.json at /mesh: unknown value 99"},
      {"scenes/Catalogue.json", R"({"objects": [{"components": [{"type": "Catalogue", "levels": [{"jumlah": -1}]}]}]})",
       "Content error in scenes/Catalogue.json at /objects/0/components/0/levels/0/jumlah: must be at least 0, found -1"},
  };
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("ragfight_data_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Several cases reuse a file name, and a file left from the previous case could be loaded or
    // reported instead, so every round starts from an empty folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories((root / c.file).parent_path());
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete on disk before the engine below opens the folder.
    std::ofstream(root / "build.json") << R"({"scenes": ["Catalogue"]})";
    std::ofstream(root / c.file) << c.json;
    DataWorld w(root.string());
    LogCapture log;
    // Load takes a path without its extension: "Item/0_Brenno.json" becomes "Item/0_Brenno".
    const std::string path = std::filesystem::path(c.file).replace_extension().string();
    // The record type is a template argument and must be fixed at compile time, so the folder
    // picks the branch. A case in a new folder needs its own branch, or it falls through to
    // ModelMesh.
    if (path.starts_with("scenes/"))
      EXPECT_FALSE(w.engine.LoadSceneNow("Catalogue"));
    else if (path.starts_with("Item/"))
      EXPECT_FALSE(Resources::Load<ItemCard>(path));
    else if (path.starts_with("Enemies/"))
      EXPECT_FALSE(Resources::Load<EnemyData>(path));
    else if (path == "Muscles/Chest")
      EXPECT_FALSE(Resources::Load<BoneJoint>(path));
    else if (path == "Muscles/Arm")
      EXPECT_FALSE(Resources::Load<MuscleSetting>(path));
    else
      EXPECT_FALSE(Resources::Load<ModelMesh>(path));
    // A null result alone could have another cause, so the message is checked too. On failure the
    // first captured line is printed, if there is one.
    EXPECT_TRUE(log.Contains(c.expected)) << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
  // EXPECT failures do not leave the function, so the scratch folder is removed even when a case
  // fails.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rf
