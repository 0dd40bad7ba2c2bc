#pragma once
// A mesh for the root of a spawned enemy: one of the renderer's built-in shapes.
#include "runtime/core/Content.h"
#include "runtime/render/MeshRenderer.h"

namespace rf {

class ModelMesh : public Record {
  RF_TYPE(ModelMesh)
 public:
  MeshKind mesh = MeshKind::Box;  // "Box", "Sphere", "Capsule", "Cylinder" or "Plane"

  static void Describe(TypeBuilder<ModelMesh>& t) { t.Field("mesh", &ModelMesh::mesh); }
};

}  // namespace rf
