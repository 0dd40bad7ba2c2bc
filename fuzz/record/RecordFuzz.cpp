// A record file from the fuzzer, read as every kind of record the game knows. When it is a
// kind the duel uses, it also stands in for the shipped record of that kind (the first
// level's enemy, the default character, a move, a muscle, a limb) and the duel runs with it.
#include <functional>
#include <string>

#include "app/Modules.h"
#include "data/BodyTransform.h"
#include "data/BoneJoint.h"
#include "data/EnemyData.h"
#include "data/ItemCard.h"
#include "data/ModelMaterial.h"
#include "data/ModelMesh.h"
#include "data/MuscleSetting.h"
#include "data/SkillData.h"
#include "fuzz/FuzzFolder.h"
#include "runtime/ads/HouseAdSettings.h"
#include "runtime/anim/AnimationClip.h"
#include "runtime/anim/AnimatorController.h"
#include "runtime/anim/HumanBone.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"

namespace {

struct Kind {
  std::function<bool(rf::Content&)> load;  // true when the file loads as this kind
  const char* inDuel;                      // the shipped record it replaces in the duel, or null
};

template <class R>
bool Loads(rf::Content& c) {
  return c.Load<R>("Fuzz") != nullptr;
}

const Kind kKinds[] = {
    {Loads<rf::EnemyData>, "records/Enemies/01_Rookie"},
    {Loads<rf::ItemCard>, "Item/0_Brenno"},
    {Loads<rf::SkillData>, "records/Skills/Jab"},
    {Loads<rf::MuscleSetting>, "records/Muscles/00_Torso"},
    {Loads<rf::BodyTransform>, "records/Body/HandL"},
    {Loads<rf::BoneJoint>, nullptr},
    {Loads<rf::ModelMesh>, nullptr},
    {Loads<rf::ModelMaterial>, nullptr},
    {Loads<rf::AnimationClip>, nullptr},
    {Loads<rf::AnimatorController>, nullptr},
    {Loads<rf::BoneMap>, nullptr},
    {Loads<rf::HouseAdSettings>, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::fuzz::QuietLog();
  rf::app::RegisterTypes();
  rf::fuzz::ScratchFolder mod;
  const std::string_view text = rf::fuzz::AsText(data, size);
  mod.Write("Fuzz.json", text);
  const char* inDuel = nullptr;
  {
    rf::EngineOptions o;
    o.contentRoot = RAGFIGHT_CONTENT_DIR;
    o.modRoots = {mod.Path().string()};
    rf::Engine engine(o);
    for (const Kind& k : kKinds)
      if (k.load(engine.content()) && k.inDuel) inDuel = k.inDuel;
  }
  if (!inDuel) return 0;
  mod.Write(std::string(inDuel) + ".json", text);
  mod.Write("scenes/Fuzz.json", rf::fuzz::ReadShipped("scenes/Tes.json"));
  rf::fuzz::RunFuzzScene(mod, 60);
  return 0;
}
