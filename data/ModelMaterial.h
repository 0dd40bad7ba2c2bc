#pragma once
// A material for the root of a spawned enemy: how its mesh answers light.
#include "runtime/core/Content.h"
#include "runtime/render/RenderTypes.h"

namespace rf {

class ModelMaterial : public Record {
  RF_TYPE(ModelMaterial)
 public:
  Color color{0.8f, 0.8f, 0.8f, 1.0f};  // linear RGBA 0..1
  float specular = 0.3f;                // 0 matte .. 1 glossy
  float emissive = 0.0f;                // 0 lit .. 1 unlit

  static void Describe(TypeBuilder<ModelMaterial>& t) {
    t.Field("color", &ModelMaterial::color).Field("specular", &ModelMaterial::specular).Field("emissive", &ModelMaterial::emissive);
  }
};

}  // namespace rf
