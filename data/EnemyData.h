#pragma once
// One rung of the duel ladder: the enemy's statistics, its fighter template, an optional mesh
// and material for its root, and the moves it picks from. Authored; never changed at run time.
#include <memory>
#include <string>
#include <vector>

#include "data/ModelMaterial.h"
#include "data/ModelMesh.h"
#include "data/SkillData.h"
#include "runtime/core/Content.h"

namespace rf {

class EnemyData : public Record {
  RF_TYPE(EnemyData)
 public:
  float maxHP = 0;         // maximum health; also the match's enemy health at spawn
  float maxSTM = 0;        // maximum stamina; the enemy starts full
  float mvSpeed = 0;       // walking force along x (newtons) at every physics step
  float attackDamage = 0;  // health taken from the player by each landed hit
  float attackRange = 0;   // preferred distance along x, metres
  float attackCD = 0;      // seconds of standing still after an attack
  float attackRate = 0;    // seconds of idling before an attack is tried
  Vec3 scale{1, 1, 1};     // local scale of the spawned enemy
  std::shared_ptr<const Template> model;           // the enemy fighter to instantiate
  std::shared_ptr<const ModelMesh> model_mesh;      // when set, replaces the root's mesh
  std::shared_ptr<const ModelMaterial> model_mat;   // when set, replaces the root's material
  std::vector<std::shared_ptr<const SkillData>> skills;  // moves chosen from at random
  std::string desc;        // a description; nothing reads it

  static void Describe(TypeBuilder<EnemyData>& t) {
    t.Field("maxHP", &EnemyData::maxHP)
        .Field("maxSTM", &EnemyData::maxSTM)
        .Field("mvSpeed", &EnemyData::mvSpeed)
        .Field("attackDamage", &EnemyData::attackDamage)
        .Field("attackRange", &EnemyData::attackRange)
        .Field("attackCD", &EnemyData::attackCD)
        .Field("attackRate", &EnemyData::attackRate)
        .Field("scale", &EnemyData::scale, kScaleRange)
        .Field("model", &EnemyData::model)
        .Field("model_mesh", &EnemyData::model_mesh)
        .Field("model_mat", &EnemyData::model_mat)
        .Field("skills", &EnemyData::skills)
        .Field("desc", &EnemyData::desc);
  }
};

}  // namespace rf
