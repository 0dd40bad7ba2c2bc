/*
 * Runs what a button does when clicked and tracks the fingers on it. Content bindings are checked
 * against their target's reflected methods while loading, then looked up again by name on each
 * click, so nothing is cached between the two. Click runs the bindings first and the code
 * listeners after them. Separately, two finger lists record who presses the button and who holds
 * its virtual button; OnDisable empties both.
 */
#include "runtime/ui/Button.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/CanvasGroup.h"

namespace rf {
namespace {

// Takes the first match in component order. The type name must match exactly, and an empty one
// accepts every component. On failure `found` is left untouched, so callers start it at null.
Component* FindReceiverOn(const Object& target, const std::string& component, const std::string& method,
                          const MethodInfo** found) {
  for (const auto& c : target.Components()) {
    const TypeInfo& type = c->Type();
    if (!component.empty() && type.name != component) continue;
    if (const MethodInfo* m = type.FindMethod(method)) {
      if (found) *found = m;
      return c.get();
    }
  }
  return nullptr;
}

}  // namespace

Component* ButtonBinding::FindReceiver() const {
  Object* o = target.Get();
  return o ? FindReceiverOn(*o, component, method, nullptr) : nullptr;
}

bool ButtonBinding::Invoke(const std::string& buttonName) const {
  Object* o = target.Get();
  if (!o) {
    Log("Button \"" + buttonName + "\": the target of " + method + " is gone");
    return false;
  }
  const MethodInfo* m = nullptr;
  Component* receiver = FindReceiverOn(*o, component, method, &m);
  if (!receiver) {
    Log("Button \"" + buttonName + "\": \"" + o->name + "\" has no operation " + method);
    return false;
  }
  // An operation without a parameter still goes through the same call and is handed 0.
  m->call(*receiver, m->takesInt ? arg : 0);
  return true;
}

void Codec<ButtonBinding>::Read(const Json& v, ButtonBinding& out, LoadContext& ctx) {
  if (!v.is_object()) detail::TypeFail(ctx, "an object", v);
  // Starts from defaults so that fields absent from the JSON don't keep values from an earlier
  // read.
  out = ButtonBinding{};
  for (auto& [key, value] : v.items()) {
    ctx.Push(key);
    if (key == "target") {
      if (!value.is_string()) detail::TypeFail(ctx, "an object path", value);
      out.target = ReadObjectRef(value, ctx);
    } else if (key == "component") {
      Codec<std::string>::Read(value, out.component, ctx);
    } else if (key == "method") {
      Codec<std::string>::Read(value, out.method, ctx);
    } else if (key == "arg") {
      Codec<int>::Read(value, out.arg, ctx);
      // Tells an explicit "arg": 0 from an omitted one, since both leave `arg` at 0; only the
      // explicit one is rejected below for a method that takes no int.
      out.hasArg = true;
    } else {
      ctx.Fail("a click binding has no field \"" + key + "\"");
    }
    ctx.Pop();
  }
  if (!out.target) ctx.Fail("a click binding needs a \"target\"");
  if (out.method.empty()) ctx.Fail("a click binding needs a \"method\"");
  const MethodInfo* m = nullptr;
  if (!FindReceiverOn(*out.target, out.component, out.method, &m)) {
    // The loop has already popped its keys, so the field is pushed again for the error to point at
    // it.
    ctx.Push("method");
    const std::string on = out.component.empty() ? "\"" + v.at("target").get<std::string>() + "\""
                                                 : out.component + " on \"" + v.at("target").get<std::string>() + "\"";
    ctx.Fail(on + " has no operation \"" + out.method + "\"");
  }
  if (out.hasArg && !m->takesInt) {
    ctx.Push("arg");
    ctx.Fail(out.method + " takes no argument");
  }
}

void Codec<ButtonBinding>::Copy(const ButtonBinding& src, ButtonBinding& dst, const CopyContext& c) {
  dst = src;
  // The assignment above copied the source's target; this replaces it with the one the copy
  // context maps it to.
  dst.target = c.Remap(src.target.Get());
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("virtualButton", &Button::virtualButton)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Method("Click", &Button::Click);
}

int Button::AddListener(std::function<void()> listener) {
  // The counter is never reset, even by RemoveAllListeners, so an old id can't remove a newer
  // listener.
  const int id = nextListener_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(object());
}

void Button::Click() {
  if (!IsInteractable()) return;
  if (Trace::Enabled()) Trace::Emit("click", {{"control", object().name}});
  if (clickFeedback && virtualButton.empty()) clickFeedback(*this);
  // A handler may destroy this button, so the listener loop tests `self` before each call. The
  // name is copied for the same reason: bindings still run after that and need it for their log
  // lines.
  const Ref<Button> self(this);
  const std::string name = object().name;
  // Copies, so a handler may change the button (or destroy its object) while we walk them.
  const std::vector<ButtonBinding> bindings = onClick;
  const std::vector<Listener> listeners = listeners_;
  for (const ButtonBinding& b : bindings) b.Invoke(name);
  for (const Listener& l : listeners) {
    if (!self) break;
    if (l.fn) l.fn();
  }
}

Color Button::StateTint() const {
  // Disabled wins over pressed, so a button held down while its group turns non-interactable shows
  // `disabledColor`.
  if (!interactable || !CanvasGroup::AllowsInteraction(object())) return disabledColor;
  return IsPressed() ? pressedColor : normalColor;
}

void Button::SetPressed(int finger, bool pressed) {
  // Each finger is listed at most once, so one release undoes repeated presses.
  auto it = std::find(pressedBy_.begin(), pressedBy_.end(), finger);
  if (pressed && it == pressedBy_.end()) pressedBy_.push_back(finger);
  if (!pressed && it != pressedBy_.end()) pressedBy_.erase(it);
}

void Button::BeginHold(int finger) {
  if (virtualButton.empty() || std::find(heldBy_.begin(), heldBy_.end(), finger) != heldBy_.end()) return;
  // Only the first finger presses and only the last one releases: with fingers 3 and 5 down,
  // lifting 3 keeps the button held and lifting 5 lets it go.
  if (heldBy_.empty()) Input().Virtual().PressButton(virtualButton, InputFeed::Controls);
  heldBy_.push_back(finger);
}

void Button::EndHold(int finger) {
  auto it = std::find(heldBy_.begin(), heldBy_.end(), finger);
  if (it == heldBy_.end()) return;
  heldBy_.erase(it);
  if (heldBy_.empty()) Input().Virtual().ReleaseButton(virtualButton, InputFeed::Controls);
}

void Button::OnDisable() {
  // A hidden control must not keep its strike held or look pressed when it comes back.
  if (!heldBy_.empty() && !virtualButton.empty()) Input().Virtual().ReleaseButton(virtualButton, InputFeed::Controls);
  // With the list empty, a later EndHold for one of these fingers returns early and doesn't
  // release a second time.
  heldBy_.clear();
  pressedBy_.clear();
}

}  // namespace rf
