#pragma once
// A button: tapped (finger down and up over it) it clicks, running its content bindings and
// its code listeners. With `virtualButton` set it is an on-screen strike button instead: it
// clicks as soon as a finger touches it and holds that virtual button ("LPunch") while any
// finger stays on it.
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

// A click bound in content to an operation of a component, without parameters or with a
// small int: {"target": "GameManager", "method": "ChooseStats", "arg": 0}. "target" is the
// object's path; "component" (a type name) picks the component when several have the method.
struct ButtonBinding {
  Ref<Object> target;     // the object whose component is called
  std::string component;  // type name; empty: the first component that has the operation
  std::string method;     // the operation's name
  int arg = 0;            // passed to an operation that takes an int
  bool hasArg = false;    // "arg" was given

  // Calls the operation; false, with a log line naming the button, when the target is gone.
  bool Invoke(const std::string& buttonName) const;
  // The component of `target` that has the operation, or null.
  Component* FindReceiver() const;
};

template <>
struct Codec<ButtonBinding> {
  // Checks at load time that the target exists and has the operation, so a typo in a scene is
  // reported with the file and field instead of a silent dead button.
  static void Read(const Json& v, ButtonBinding& out, LoadContext& ctx);
  static void Copy(const ButtonBinding& src, ButtonBinding& dst, const CopyContext& c);
};

class Button : public Component {
  RF_COMPONENT(Button)
 public:
  bool interactable = true;              // false: touches still land on it but do not click
  std::vector<ButtonBinding> onClick;     // called in order on each click, before code listeners
  std::string virtualButton;              // "LPunch" makes it a strike button; empty: ordinary
  // Multiplied into the picture on the same object, by state.
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 1};

  static void Describe(TypeBuilder<Button>& t);

  // Called on every click of an ordinary button (not a strike button) before its bindings:
  // the game's click sound. Empty: silent.
  inline static std::function<void(const Button&)> clickFeedback;

  // Adds a code listener called on each click; returns an id for RemoveListener.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);
  void RemoveAllListeners();

  // True when it can be clicked: interactable, enabled, active and allowed by its groups.
  bool IsInteractable() const;
  // Clicks as a tap would: a "click" trace event, the bindings in order, then the listeners.
  // Does nothing when it is not interactable.
  void Click();
  // True while a finger is down on it.
  bool IsPressed() const { return !pressedBy_.empty(); }
  // True while a finger holds its virtual button.
  bool IsHeld() const { return !heldBy_.empty(); }
  // The colour its state multiplies into its picture.
  Color StateTint() const;

  void OnDisable() override;

 private:
  friend class UiSystem;
  void SetPressed(int finger, bool pressed);
  void BeginHold(int finger);
  void EndHold(int finger);

  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  std::vector<int> pressedBy_;
  std::vector<int> heldBy_;
};

}  // namespace rf
