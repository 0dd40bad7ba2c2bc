#include "services/GetPlayerPref.h"

#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"

namespace rf {

void GetPlayerPref::OnStart() {
  textMesh = object().GetComponent<Text>();
  if (Text* label = textMesh.Get()) label->text = std::to_string(Prefs().GetInt(val, 0));
}

}  // namespace rf
