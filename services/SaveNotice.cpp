/*
 * Asks the store whether a failed save is still untold and, if so, builds a canvas with one line
 * of text that is destroyed after kSeconds.
 */
#include "services/SaveNotice.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace rf {

Object* SaveNotice::ShowIfPending() {
  // Asking also takes the notice, so one failure is not shown again by the next caller.
  if (!Prefs().TakeSaveFailureNotice()) return nullptr;
  Object* root = Object::Create("SaveNotice");
  // Above every panel of the scene.
  root->AddComponent<Canvas>()->sortingOrder = 100;
  root->AddComponent<RectTransform>();
  Object* line = Object::Create("Label", root);
  auto* rect = line->AddComponent<RectTransform>();
  // Stretched along the top edge: a width delta of 0 keeps the full width, and -130 puts the
  // line's upper edge 130 units down.
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->anchoredPosition = {0, -130};
  rect->sizeDelta = {0, 60};
  auto* text = line->AddComponent<Text>();
  text->text = kText;
  text->fontSize = 40;
  text->bold = true;
  text->color = {1, 0.45f, 0.35f, 1};
  text->outline = 4;
  text->outlineColor = {0.1f, 0.02f, 0.03f, 1};
  Object::Destroy(root, kSeconds);
  Log(std::string("Shown to the player: ") + kText);
  Trace::Emit("notice", {{"text", kText}});
  return root;
}

}  // namespace rf
