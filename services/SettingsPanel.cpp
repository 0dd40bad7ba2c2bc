/*
 * Builds the settings panel on first opening and keeps its rows in step with the values behind
 * them. Rows are given callbacks that read or change a value; a tap runs the change, then Refresh
 * runs every closure in refresh_, which reads the values again and rewrites the widgets. The
 * widgets are therefore never the source of a value. Build must set box_ before BuildRows, since
 * NewRow returns null without it, and Layout places the rows in the order they were added.
 */
#include "services/SettingsPanel.h"

#include <algorithm>

#include "runtime/audio/AudioSettings.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Trace.h"
#include "runtime/core/WatchAgain.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/storage/ProgressFiles.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "services/PlayerSettings.h"
#include "services/SaveNotice.h"
#include "runtime/ui/WidgetKit.h"

namespace rf {
namespace {

constexpr float kBoxWidth = 780;
constexpr float kHeader = 100;   // the title above the rows
constexpr float kFooter = 110;   // the back control below them
constexpr float kMaxRow = 78;
// The panel keeps above the ad banner's strip at the foot of a 720-high screen.
constexpr float kBannerStrip = 80;
// 720 - 80 - 24 = 616: with the box raised by 40, half the strip, 12 units stay free above it and
// 12 between it and the strip.
constexpr float kMaxBox = 720 - kBannerStrip - 24;

// Adds a half so that the cast rounds to the nearest: 0.698 gives 70, where a plain cast gives 69.
int Percent(float v) { return static_cast<int>(v * 100.0f + 0.5f); }

void StoreVolume(AudioBus bus, int percent) {
  const float v = static_cast<float>(percent) / 100.0f;
  Audio().SetBusVolume(bus, v);
  StoreBusVolume(Prefs(), bus, v);
}

}  // namespace

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& t) {
  t.Method("Open", &SettingsPanel::Open).Method("Close", &SettingsPanel::Close);
}

// Runs as part of Build, so what the platform offers at that moment decides which rows exist; the
// values in them are read later, at each refresh.
void SettingsPanel::BuildRows() {
  AddStepper("Master", "VOLUME", [] { return Percent(Audio().MasterVolume()); },
             [](int p) {
               Audio().SetMasterVolume(static_cast<float>(p) / 100.0f);
               StoreMasterVolume(Prefs(), static_cast<float>(p) / 100.0f);
             });
  AddStepper("Music", "MUSIC", [] { return Percent(Audio().BusVolume(AudioBus::Music)); },
             [](int p) { StoreVolume(AudioBus::Music, p); });
  AddStepper("Effects", "EFFECTS", [] { return Percent(Audio().BusVolume(AudioBus::Effects)); },
             [](int p) { StoreVolume(AudioBus::Effects, p); });
  AddToggle("Vibration", "VIBRATION", [] { return PlayerSettings::Vibration(); },
            [](bool on) { PlayerSettings::SetVibration(on); });
  AddToggle("LeftHanded", "LEFT-HANDED", [] { return PlayerSettings::LeftHanded(); },
            [](bool on) { PlayerSettings::SetLeftHanded(on); });
  // Where the platform offers files (the browser), the player can keep a copy of their progress.
  if (ProgressFiles::Available()) {
    AddActionPair("Progress", "PROGRESS FILE", {"SaveProgress", "SAVE", [] { ProgressFiles::SaveToFile(); }},
                  {"LoadProgress", "LOAD", [] { ProgressFiles::PickFile(); }});
  }
  if (WatchAgain::Available()) {
    AddAction("WatchAgain", "THIS SESSION", "WATCH AGAIN", [] { WatchAgain::Watch(); });
  }
  // A negative answer leaves the row out; otherwise 1 picks the first sentence and any other value
  // the second, asked again at each refresh.
  if (ProgressFiles::Persistent() >= 0) {
    AddLine("Storage", [] {
      return ProgressFiles::Persistent() == 1
                 ? std::string("Progress is kept on this device for good.")
                 : std::string("The browser may clear progress kept here when space runs low: save it to a file.");
    });
  }
}

bool SettingsPanel::IsOpen() const {
  const Object* root = root_.Get();
  return root && root->activeSelf();
}

void SettingsPanel::Open() {
  if (IsOpen()) return;
  if (!root_) Build();
  // New widgets start blank and values may have changed since the last opening, so they are read
  // before the panel shows.
  Refresh();
  root_->SetActive(true);
  Trace::Emit("panel", {{"name", "Settings"}, {"alpha", 1}});
}

void SettingsPanel::Close() {
  if (!IsOpen()) return;
  root_->SetActive(false);
  Trace::Emit("panel", {{"name", "Settings"}, {"alpha", 0}});
  // Called last, when IsOpen() is already false, so the callback can bring up another panel.
  if (onClose) onClose();
}

void SettingsPanel::Refresh() {
  // The closures must not add rows: that would grow the vector being walked.
  for (const auto& fn : refresh_) fn();
}

void SettingsPanel::Build() {
  Object* root = kit::OverlayCanvas("Settings", kOrder);
  // The backdrop takes every touch: nothing under the panel reacts while it is up.
  kit::Paint(kit::Fill(root, "Dim"), {0.03f, 0.02f, 0.08f, 0.7f}, 0, true);
  // The height of 400 is provisional; Layout sets the real one.
  Object* box = kit::Widget(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kBannerStrip / 2},
                            {kBoxWidth, 400});
  PictureWidget* face = kit::Paint(box, {0.26f, 0.2f, 0.44f, 0.98f}, 28, true);
  face->gradient = true;
  face->bottomColor = {0.12f, 0.08f, 0.24f, 0.98f};
  kit::Label(kit::Widget(box, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -18}, {0, 72}), "SETTINGS", 52, kit::kGold)
      ->outline = 5;
  root_ = root;
  box_ = box;
  BuildRows();

  // Made after the rows, so the Layout calls during BuildRows do not find it; the last one below
  // puts it in place.
  kit::MakeButton(box, "SettingsBack", "BACK", {0, 0}, {260, 78}, kit::kGreyTop, kit::kGreyBottom,
                  [self = Ref<SettingsPanel>(this)] {
                    if (self) self->Close();
                  });
  Layout();
}

void SettingsPanel::Layout() {
  Object* box = box_.Get();
  if (!box) return;
  // The rows tighten when there are many, so the panel always fits the screen.
  const float rows = static_cast<float>(std::max<size_t>(rows_.size(), 1));
  // Five rows would get 81.2 each and are capped at 78, for a box 600 high; eight get 50.75 each
  // and fill all 616.
  const float rowHeight = std::min(kMaxRow, (kMaxBox - kHeader - kFooter) / rows);
  const float height = kHeader + kFooter + rowHeight * rows;
  box->GetComponent<RectTransform>()->sizeDelta.y = height;
  // Measured from the box's centre: a height of 600 puts the back control at -245, the middle of
  // the footer.
  const float backY = -height / 2 + kFooter / 2;
  if (Object* back = box->FindChild("SettingsBack")) back->GetComponent<RectTransform>()->anchoredPosition.y = backY;
  // The rim sits a little below the button it frames.
  if (Object* rim = box->FindChild("SettingsBack Rim")) rim->GetComponent<RectTransform>()->anchoredPosition.y = backY - 5;
  // Controls shrink with their rows, so neighbouring rows never touch.
  const float controlHeight = std::min(56.0f, rowHeight - 8);
  for (size_t i = 0; i < rows_.size(); ++i) {
    Object* row = rows_[i].Get();
    if (!row) continue;
    auto* rt = row->GetComponent<RectTransform>();
    // Row centres are measured down from the box's top edge: with rows of 78 the first lies at
    // -139 and the second at -217.
    rt->anchoredPosition.y = -kHeader - rowHeight * (static_cast<float>(i) + 0.5f);
    rt->sizeDelta.y = rowHeight;
    // Heights only shrink here: with rows of 50.75 a control of 56 drops to 42.75, and a rim may
    // be 8 taller.
    if (Object* right = row->FindChild("Right"))
      for (size_t c = 0; c < right->ChildCount(); ++c)
        if (auto* crt = right->GetChild(c)->GetComponent<RectTransform>())
          crt->sizeDelta.y = std::min(crt->sizeDelta.y, controlHeight + (right->GetChild(c)->name.ends_with(" Rim") ? 8.0f : 0.0f));
  }
}

// Returns null before the panel is built, and the Add methods then add nothing. A new row has no
// place of its own until Layout runs.
Object* SettingsPanel::NewRow(const std::string& id, const std::string& label) {
  Object* box = box_.Get();
  if (!box) return nullptr;
  Object* row = kit::Widget(box, id + " Row", {0, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60, kMaxRow});
  kit::Label(kit::Widget(row, "Label", {0, 0}, {0.5f, 1}, {0, 0.5f}, {20, 0}, {0, 0}), label, 32, kit::kWhite,
             TextAlign::MiddleLeft);
  rows_.emplace_back(row);
  return row;
}

// A row's control sits in its right half; `x` is its centre from the row's centre line.
namespace {
Button* RowButton(Object* row, const std::string& name, const std::string& caption, float x, float width,
                  Color top, Color bottom, std::function<void()> fn) {
  Object* right = row->FindChild("Right");
  if (!right) right = kit::Widget(row, "Right", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  return kit::MakeButton(right, name, caption, {x, 0}, {width, 56}, top, bottom, std::move(fn), 30);
}
}  // namespace

void SettingsPanel::AddStepper(const std::string& id, const std::string& label, std::function<int()> get,
                               std::function<void(int)> set, int step) {
  Object* row = NewRow(id, label);
  if (!row) return;
  Ref<SettingsPanel> self(this);
  // Reads the current value at each tap and clamps the result: 95 steps up to 100, and down from
  // there to 90.
  auto change = [self, get, set, step](int sign) {
    set(std::clamp(get() + sign * step, 0, 100));
    SaveNotice::ShowIfPending();
    if (self) self->Refresh();
  };
  RowButton(row, id + "Down", "-", -120, 76, kit::kBlueTop, kit::kBlueBottom, [change] { change(-1); });
  RowButton(row, id + "Up", "+", 120, 76, kit::kBlueTop, kit::kBlueBottom, [change] { change(1); });
  // Needs the "Right" object that the two buttons above have made; the width of 150 fits between
  // their inner edges at -82 and 82.
  Object* value = kit::Widget(row->FindChild("Right"), id + "Value", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                              {0, 0}, {150, 56});
  Ref<Text> text(kit::Label(value, "", 32));
  refresh_.push_back([text, get] {
    if (Text* t = text.Get()) t->text = std::to_string(get()) + "%";
  });
  Layout();
}

void SettingsPanel::AddToggle(const std::string& id, const std::string& label, std::function<bool()> get,
                              std::function<void(bool)> set) {
  Object* row = NewRow(id, label);
  if (!row) return;
  Ref<SettingsPanel> self(this);
  // Starts green and without a caption whatever the value; the refresh closure below sets the face
  // and the words.
  Button* b = RowButton(row, id, "", 0, 180, kit::kGreenTop, kit::kGreenBottom, [self, get, set] {
    set(!get());
    SaveNotice::ShowIfPending();
    if (self) self->Refresh();
  });
  Ref<Object> button(&b->object());
  refresh_.push_back([button, get] {
    Object* o = button.Get();
    if (!o) return;
    const bool on = get();
    if (Text* t = kit::Caption(o)) t->text = on ? "ON" : "OFF";
    if (auto* face = o->GetComponent<PictureWidget>()) {
      face->color = on ? kit::kGreenTop : kit::kGreyTop;
      face->bottomColor = on ? kit::kGreenBottom : kit::kGreyBottom;
    }
  });
  Layout();
}

void SettingsPanel::AddAction(const std::string& id, const std::string& label, const std::string& caption,
                              std::function<void()> run) {
  Object* row = NewRow(id, label);
  if (!row) return;
  Ref<SettingsPanel> self(this);
  // The action may end the panel, so self is tested after it and before the refresh.
  RowButton(row, id, caption, 0, 300, kit::kBlueTop, kit::kBlueBottom, [self, run] {
    run();
    if (self) self->Refresh();
  });
  Layout();
}

void SettingsPanel::AddActionPair(const std::string& id, const std::string& label, Action left, Action right) {
  Object* row = NewRow(id, label);
  if (!row) return;
  Ref<SettingsPanel> self(this);
  // Centres of -80 and 80 with widths of 150 leave a gap of 10. Each callback copies its run,
  // because left and right end with this call.
  for (const auto& [action, x] : {std::pair{&left, -80.0f}, std::pair{&right, 80.0f}}) {
    RowButton(row, action->id, action->caption, x, 150, kit::kBlueTop, kit::kBlueBottom, [self, run = action->run] {
      run();
      if (self) self->Refresh();
    });
  }
}

void SettingsPanel::AddLine(const std::string& id, std::function<std::string()> get) {
  Object* row = NewRow(id, "");
  if (!row) return;
  // The text fills the whole row, whose own label is empty, and stays blank until the next
  // refresh.
  Text* t = kit::Label(kit::Fill(row, id), "", 26, {0.85f, 0.85f, 0.95f, 1});
  t->wrap = true;
  Ref<Text> text(t);
  refresh_.push_back([text, get] {
    if (Text* tt = text.Get()) tt->text = get();
  });
  Layout();
}

}  // namespace rf
