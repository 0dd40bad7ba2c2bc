#pragma once
// A mesh for the root of a spawned enemy: one of the renderer's built-in shapes.
#include "runtime/core/Content.h"
#include "runtime/render/MeshRenderer.h"

namespace rf {

class MeshData : public Record {
  RF_TYPE(MeshData)
 public:
  MeshKind mesh = MeshKind::Box;  // "Box", "Sphere", "Capsule", "Cylinder" or "Plane"

  static void Describe(TypeBuilder<MeshData>& t) { t.Field("mesh", &MeshData::mesh); }
};

}  // namespace rf
