/*
 * Polls the preference store every frame but rewrites the label only when the number differs from
 * the last one shown.
 */
#include "services/GetPlayerPref.h"

#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Text.h"

namespace rf {

void GetPlayerPref::OnStart() {
  // Fetched before Show, which writes through this reference.
  textMesh = object().GetComponent<Text>();
  Show(Prefs().GetInt(val, 0));
}

void GetPlayerPref::OnFrame() {
  const int value = Prefs().GetInt(val, 0);
  if (value != shown_) Show(value);
}

void GetPlayerPref::Show(int value) {
  shown_ = value;
  if (Text* label = textMesh.Get()) label->text = std::to_string(value);
}

}  // namespace rf
