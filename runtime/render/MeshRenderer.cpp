/*
 * Keeps one program-wide list of enabled renderers, which Live returns by reference; `listed_`
 * makes repeated enabling or disabling have no further effect.
 */
#include "runtime/render/MeshRenderer.h"

#include <algorithm>

namespace rf {

namespace {
std::vector<MeshRenderer*>& List() {
  // Created on first use, so it does not depend on the order in which files initialise their
  // statics.
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("specular", &MeshRenderer::specular)
      .Field("emissive", &MeshRenderer::emissive)
      .Field("checker", &MeshRenderer::checker);
}

// A renderer destroyed while enabled must not leave its pointer in the list.
MeshRenderer::~MeshRenderer() { Unlist(); }

void MeshRenderer::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void MeshRenderer::OnDisable() { Unlist(); }

void MeshRenderer::Unlist() {
  if (!listed_) return;
  auto& list = List();
  list.erase(std::find(list.begin(), list.end(), this));
  listed_ = false;
}

const std::vector<MeshRenderer*>& MeshRenderer::Live() { return List(); }

}  // namespace rf
