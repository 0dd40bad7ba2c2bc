/*
 * Keeps enabled directional lights in a shared list, in order of enabling, and copies a light's
 * settings into the renderer's SunLight. A light leaves the list when disabled or destroyed, so no
 * stale pointer stays behind.
 */
#include "runtime/render/DirectionalLight.h"

#include <algorithm>

namespace rf {

namespace {
std::vector<DirectionalLight*>& List() {
  static std::vector<DirectionalLight*> list;
  return list;
}
}  // namespace

void DirectionalLight::Describe(TypeBuilder<DirectionalLight>& t) {
  t.Field("color", &DirectionalLight::color)
      .Field("intensity", &DirectionalLight::intensity)
      .Field("shadows", &DirectionalLight::shadows)
      .Field("shadowStrength", &DirectionalLight::shadowStrength);
}

DirectionalLight::~DirectionalLight() { Unlist(); }

void DirectionalLight::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void DirectionalLight::OnDisable() { Unlist(); }

void DirectionalLight::Unlist() {
  if (!listed_) return;
  auto& list = List();
  list.erase(std::find(list.begin(), list.end(), this));
  listed_ = false;
}

// The longest-enabled light wins; once it is disabled the next takes over, and enabling it again
// puts it at the back.
DirectionalLight* DirectionalLight::Main() { return List().empty() ? nullptr : List().front(); }

void DirectionalLight::ApplyTo(SunLight& sun) const {
  sun.direction = transform().Forward();
  sun.color = color;
  sun.intensity = intensity;
  sun.shadows = shadows;
  sun.shadowStrength = shadowStrength;
}

const std::vector<DirectionalLight*>& DirectionalLight::Live() { return List(); }

}  // namespace rf
