/*
 * Reads the stored skin index once at start, checks it against the list and activates the matching
 * object.
 */
#include "services/SkinLoader.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/storage/PreferenceStore.h"

namespace rf {

void SkinLoader::OnStart() {
  const int index = Prefs().GetInt("curSkin", 0);
  // The index is stored apart from the list, so the two can disagree; with no skins even the
  // default 0 ends here.
  if (index < 0 || index >= static_cast<int>(skins.size())) {
    Log("SkinLoader on " + object().name + ": skin index " + std::to_string(index) + " is out of range (" +
        std::to_string(skins.size()) + " skins)");
    return;
  }
  if (Object* skin = skins[index].Get()) skin->SetActive(true);
}

}  // namespace rf
