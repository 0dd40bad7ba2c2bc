#pragma once
// The settings panel: the master, music and effects volumes, vibration and the left-handed
// layout, each row stored in the preference store and saved as soon as it changes; where the
// platform offers it, progress saved to and loaded from a file, and whether storage is lasting. Reached from
// the main menu (a control bound to Open) and from the pause menu. It is built in code over the
// scene, so every scene shows the same panel.
//
// More rows: add them in BuildRows() (or once the panel is open) with AddStepper, AddToggle,
// AddAction or AddLine; the panel grows, and its rows tighten, to fit above the banner's strip. Every control is named after its row's id, so scripts and
// tests can tap it: "<id>Down" and "<id>Up" step a value, "<id>" flips a toggle or runs an action.
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class SettingsPanel : public Component {
  RF_COMPONENT(SettingsPanel)
 public:
  // Canvas order of the panel: above the scene's screens and the pause menu, below notices and ads.
  static constexpr int kOrder = 800;

  static void Describe(TypeBuilder<SettingsPanel>& t);

  // Shows the panel (builds it the first time); does nothing while it is open.
  void Open();
  // Hides it and calls onClose.
  void Close();
  bool IsOpen() const;
  // Called each time the panel closes (the pause menu comes back).
  std::function<void()> onClose;

  // A value in whole percent, stepped by `step` within 0..100: shows "<value>%".
  void AddStepper(const std::string& id, const std::string& label, std::function<int()> get,
                  std::function<void(int)> set, int step = 10);
  // An on/off value: its control reads "ON" or "OFF".
  void AddToggle(const std::string& id, const std::string& label, std::function<bool()> get,
                 std::function<void(bool)> set);
  // A control that runs `run` when tapped.
  void AddAction(const std::string& id, const std::string& label, const std::string& caption, std::function<void()> run);
  // Two controls side by side in one row, each named by its own id.
  struct Action {
    std::string id;
    std::string caption;
    std::function<void()> run;
  };
  void AddActionPair(const std::string& id, const std::string& label, Action left, Action right);
  // A line of text; `get` is read again whenever the panel refreshes.
  void AddLine(const std::string& id, std::function<std::string()> get);

  // Reads every row's value again.
  void Refresh();

 private:
  // The rows every settings panel has, in order.
  void BuildRows();
  void Build();
  // Places the rows, sizes the panel for them and puts the back control at its foot.
  void Layout();
  Object* NewRow(const std::string& id, const std::string& label);

  Ref<Object> root_;
  Ref<Object> box_;
  std::vector<Ref<Object>> rows_;
  std::vector<std::function<void()>> refresh_;
};

}  // namespace rf
