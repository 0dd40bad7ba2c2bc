#include "runtime/ads/HouseAdSettings.h"

namespace rf {

HouseAdSettings HouseAdSettings::FromContent(Content& content) {
  Content::RegisterRecord<HouseAdSettings>();
  // No record is a plain setup (the defaults); a bad one is logged by the loader.
  if (!content.Resolve("ads/settings", ".json", false)) return {};
  if (auto loaded = content.Load<HouseAdSettings>("ads/settings")) return *loaded;
  return {};
}

}  // namespace rf
