#pragma once
// Draws one of the built-in meshes at its object's transform, in a coloured material.
#include <vector>

#include "runtime/core/Reflect.h"
#include "runtime/render/RenderTypes.h"

namespace rf {

template <>
struct EnumNames<MeshKind> {
  static constexpr std::pair<const char*, MeshKind> values[] = {{"Box", MeshKind::Box},
                                                                {"Sphere", MeshKind::Sphere},
                                                                {"Capsule", MeshKind::Capsule},
                                                                {"Cylinder", MeshKind::Cylinder},
                                                                {"Plane", MeshKind::Plane}};
};

class MeshRenderer : public Component {
  RF_COMPONENT(MeshRenderer)
 public:
  MeshKind mesh = MeshKind::Box;
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  float specular = 0.3f;  // 0 matte .. 1 glossy
  float emissive = 0.0f;  // 0 lit .. 1 unlit
  float checker = 0.0f;   // >0: checker tiles of this size (m), for floors

  static void Describe(TypeBuilder<MeshRenderer>& t);
  ~MeshRenderer() override;
  void OnEnable() override;
  void OnDisable() override;

  Material material() const { return {color, specular, emissive, checker}; }
  // The renderers that are enabled on active objects, in the order they came to life.
  static const std::vector<MeshRenderer*>& Live();

 private:
  void Unlist();
  bool listed_ = false;
};

}  // namespace rf
