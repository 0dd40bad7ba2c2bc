/*
 * Builds the pause control and its panel in code, then keeps the hold on game time, the panel and
 * the control in step. OnStart builds once; OnFrame reads the pause key and shows or hides the
 * control. hold_ is the one record of being paused, so the methods ask it instead of keeping a
 * flag. The settings panel sits on the same object and takes the pause panel's place while open.
 */
#include "services/PauseMenu.h"

#include "runtime/core/Scene.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/WidgetKit.h"
#include "services/SettingsPanel.h"

namespace rf {

void PauseMenu::Describe(TypeBuilder<PauseMenu>& t) {
  t.Field("showWith", &PauseMenu::showWith)
      .Field("menuScene", &PauseMenu::menuScene)
      .Field("position", &PauseMenu::position);
  t.Method("Pause", &PauseMenu::Pause)
      .Method("Resume", &PauseMenu::Resume)
      .Method("OpenSettings", &PauseMenu::OpenSettings)
      .Method("QuitToMenu", &PauseMenu::QuitToMenu);
}

void PauseMenu::OnStart() {
  Build();
  ShowControl();
}

void PauseMenu::Build() {
  Object* root = kit::OverlayCanvas("PauseMenu", kOrder);
  // The callbacks sit on the canvas's buttons and may run after this component is gone, so they
  // hold a Ref and test it.
  Ref<PauseMenu> self(this);
  // A square control near the top-left corner, clear of the title, the gems and the thumbs.
  Object* control = kit::Widget(root, "Pause", {0, 1}, {0, 1}, {0, 1}, position, {88, 88});
  kit::Paint(control, {0.05f, 0.04f, 0.12f, 0.6f}, 26);
  kit::Label(kit::Fill(control, "Label"), "II", 44);
  control->AddComponent<Button>()->AddListener([self] {
    if (self) self->Pause();
  });
  control_ = control;

  Object* panel = kit::Fill(root, "PausePanel");
  kit::Paint(kit::Fill(panel, "Dim"), {0.03f, 0.02f, 0.08f, 0.62f}, 0, true);
  Object* box = kit::Widget(panel, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 500});
  PictureWidget* boxFace = kit::Paint(box, {0.26f, 0.2f, 0.44f, 0.98f}, 28, true);
  boxFace->gradient = true;
  boxFace->bottomColor = {0.12f, 0.08f, 0.24f, 0.98f};
  kit::Label(kit::Widget(box, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {0, 80}), "PAUSED", 60, kit::kGold)
      ->outline = 5;
  kit::MakeButton(box, "Resume", "RESUME", {0, 60}, {380, 96}, kit::kOrangeTop, kit::kOrangeBottom, [self] {
    if (self) self->Resume();
  }, 40);
  kit::MakeButton(box, "PauseSettings", "SETTINGS", {0, -54}, {380, 84}, kit::kBlueTop, kit::kBlueBottom, [self] {
    if (self) self->OpenSettings();
  });
  kit::MakeButton(box, "Quit", "QUIT TO MENU", {0, -160}, {380, 84}, kit::kGreyTop, kit::kGreyBottom, [self] {
    if (self) self->QuitToMenu();
  });
  panel->SetActive(false);
  panel_ = panel;

  // A settings panel already on this object is shared, not doubled; its single onClose is replaced
  // here.
  settings_ = object().GetComponent<SettingsPanel>();
  if (!settings_) settings_ = object().AddComponent<SettingsPanel>();
  settings_->onClose = [self] {
    // Settings closed outside a pause must not bring the pause panel up.
    if (self && self->IsPaused())
      if (Object* p = self->panel_.Get()) p->SetActive(true);
  };
}

bool PauseMenu::Usable() const {
  const Object* with = showWith.Get();
  return !IsPaused() && (!showWith || (with && with->ActiveInHierarchy()));
}

void PauseMenu::ShowControl() {
  Object* control = control_.Get();
  const bool usable = Usable();
  if (control && control->activeSelf() != usable) control->SetActive(usable);
}

void PauseMenu::OnFrame() {
  // The pause key (Escape, P, a pad's Start) does what the control or the resume control would.
  if (Input().Virtual().GetButtonDown(kPauseButton)) {
    // Usable() is false while paused, so one press does one thing; with the on-screen controls
    // hidden and no pause held, it does nothing.
    if (Usable())
      Pause();
    else if (IsPaused())
      Resume();
  }
  ShowControl();
}

void PauseMenu::Pause() {
  if (IsPaused()) return;
  hold_.Take();
  if (Object* p = panel_.Get()) p->SetActive(true);
  if (Object* c = control_.Get()) c->SetActive(false);
  Trace::Emit("panel", {{"name", "PausePanel"}, {"alpha", 1}});
}

void PauseMenu::Resume() {
  if (SettingsPanel* s = settings_.Get(); s && s->IsOpen()) {
    s->onClose = nullptr;
    s->Close();
  }
  // Read before the release, so a Resume with no pause held traces nothing.
  const bool was = IsPaused();
  hold_.Release();
  if (Object* p = panel_.Get()) p->SetActive(false);
  if (was) Trace::Emit("panel", {{"name", "PausePanel"}, {"alpha", 0}});
  ShowControl();
}

void PauseMenu::OpenSettings() {
  SettingsPanel* s = settings_.Get();
  // Checked before the panel is hidden, or a missing settings panel would leave a paused screen
  // with no panel.
  if (!s) return;
  if (Object* p = panel_.Get()) p->SetActive(false);
  s->Open();
}

void PauseMenu::QuitToMenu() {
  // Releases the hold first, so the menu scene does not load with game time held by this menu.
  Resume();
  SceneManager::LoadScene(menuScene);
}

// A disabled menu must not keep game time held.
void PauseMenu::OnDisable() { hold_.Release(); }

void PauseMenu::OnDestroy() { hold_.Release(); }

}  // namespace rf
