#pragma once
// The sun: parallel light along its object's forward (+Z), with shadows.
#include <vector>

#include "runtime/core/Reflect.h"
#include "runtime/render/RenderTypes.h"

namespace rf {

class DirectionalLight : public Component {
  RF_COMPONENT(DirectionalLight)
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.85f;  // 0 none .. 1 full

  static void Describe(TypeBuilder<DirectionalLight>& t);
  ~DirectionalLight() override;
  void OnEnable() override;
  void OnDisable() override;

  // The light the scene is drawn with: the first enabled one on an active object, or null.
  static DirectionalLight* Main();
  // Writes this light into the renderer's sun (the direction from the transform's forward).
  void ApplyTo(SunLight& sun) const;

  static const std::vector<DirectionalLight*>& Live();

 private:
  void Unlist();
  bool listed_ = false;
};

}  // namespace rf
