/*
 * Keeps at most one notice current through gShowing: Show replaces the old one, OnFrame counts its
 * time down and destroys it.
 */
#include "services/ScreenNotice.h"

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/WidgetKit.h"

namespace rf {
namespace {
Ref<Object> gShowing;
}  // namespace

Object* ScreenNotice::Show(const std::string& text, Color color, const std::string& name) {
  if (Object* old = gShowing.Get()) Object::Destroy(old);
  // 850 lies above the settings panel's 800 and the pause menu's 700.
  Object* root = kit::OverlayCanvas(name, 850);
  Object* line = kit::Widget(root, "Label", {0, 1}, {1, 1}, {0.5f, 1}, {0, -130}, {0, 60});
  Text* t = kit::Label(line, text, 40, color);
  t->outline = 4;
  t->outlineColor = {0.1f, 0.02f, 0.03f, 1};
  root->AddComponent<ScreenNotice>();
  gShowing = root;
  Log("Shown to the player: " + text);
  Trace::Emit("notice", {{"text", text}});
  return root;
}

void ScreenNotice::OnFrame() {
  left_ -= Time::UnscaledDeltaTime();
  if (left_ <= 0) Object::Destroy(&object());
}

void ScreenNotice::OnDestroy() {
  // A replaced notice may end after gShowing already points at its successor, which must not be
  // cleared.
  if (gShowing.Get() == &object()) gShowing = nullptr;
}

}  // namespace rf
