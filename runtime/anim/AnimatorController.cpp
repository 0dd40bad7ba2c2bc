/*
 * Turns an authored controller into a checked graph that can be walked by index. The codecs read
 * parameters and condition strings and judge the text alone; whether a condition's parameter
 * exists is settled later. Finish needs the parameters and layers filled in, then resolves state
 * and parameter names to indices and refuses what does not fit together. Failures go through the
 * LoadContext, and the code after a failed check counts on that call not returning.
 */
#include "runtime/anim/AnimatorController.h"

#include <cmath>
#include <cstdlib>

namespace rf {
namespace {

// Strips spaces and tabs at both ends; a blank string gives an empty one because the two ends
// meet.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// Refuses the characters that condition strings use as syntax: a parameter called "a>b" could not
// be told from a comparison.
bool IsName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c == ' ' || c == '\t' || c == '!' || c == '<' || c == '>') return false;
  return true;
}

const char* KindName(ParameterType t) {
  switch (t) {
    case ParameterType::Bool: return "a bool";
    case ParameterType::Float: return "a float";
    case ParameterType::Trigger: return "a trigger";
  }
  return "";
}

}  // namespace

void Codec<std::vector<AnimatorParameter>>::Read(const Json& v, std::vector<AnimatorParameter>& out,
                                                 LoadContext& ctx) {
  if (!v.is_object()) detail::TypeFail(ctx, "an object of parameter names to defaults", v);
  out.clear();
  for (const auto& [name, value] : v.items()) {
    // The name stays on the context's path while its entry is checked, so each Push needs the Pop
    // at the end of the pass.
    ctx.Push(name);
    if (!IsName(name)) ctx.Fail("a parameter name cannot be empty or hold spaces, '!', '<' or '>'");
    AnimatorParameter p;
    p.name = name;
    if (value.is_boolean()) {
      p.type = ParameterType::Bool;
      p.defaultValue = value.get<bool>() ? 1.0f : 0.0f;
    } else if (value.is_number()) {
      p.type = ParameterType::Float;
      p.defaultValue = detail::ReadFloat(value, ctx);
    } else if (value == "trigger") {
      p.type = ParameterType::Trigger;
    } else {
      detail::TypeFail(ctx, "a boolean, a number or \"trigger\"", value);
    }
    out.push_back(std::move(p));
    ctx.Pop();
  }
}

void Codec<AnimatorCondition>::Read(const Json& v, AnimatorCondition& out, LoadContext& ctx) {
  if (!v.is_string()) detail::TypeFail(ctx, "a condition such as \"moving\", \"!moving\" or \"speed > 0.5\"", v);
  const std::string text = v.get<std::string>();
  out = {};
  // The first comparison sign decides the form: "speed > 0.5" splits into "speed" and "0.5", while
  // "speed >= 1" leaves "= 1", which the number check refuses.
  const size_t cmp = text.find_first_of("<>");
  if (cmp != std::string::npos) {
    out.mode = text[cmp] == '>' ? ConditionMode::Greater : ConditionMode::Less;
    out.parameter = Trim(std::string_view(text).substr(0, cmp));
    const std::string number = Trim(std::string_view(text).substr(cmp + 1));
    char* end = nullptr;
    out.threshold = std::strtof(number.c_str(), &end);
    // Empty text needs its own test, since end then equals the end of the string. "0.5x" stops
    // early, and "nan" or an overflow to infinity fails isfinite.
    if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(out.threshold))
      ctx.Fail("\"" + text + "\" does not compare with a number");
  } else {
    std::string name = Trim(text);
    // Without a '!' the mode stays If from the reset above. "! moving" is trimmed again to
    // "moving"; "!!moving" keeps one '!' and fails IsName below.
    if (!name.empty() && name[0] == '!') {
      out.mode = ConditionMode::IfNot;
      name = Trim(std::string_view(name).substr(1));
    }
    out.parameter = name;
  }
  if (!IsName(out.parameter)) ctx.Fail("\"" + text + "\" names no parameter");
}

// Gives the first match, which Finish relies on to spot duplicate names.
int AnimatorLayer::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimatorController::Finish(LoadContext& ctx) {
  auto fail = [&](std::vector<std::string> at, const std::string& message) {
    ctx.SetSegments(std::move(at));
    ctx.Fail(message);
  };
  if (layers.empty()) fail({"layers"}, "a controller needs at least one layer");
  for (size_t li = 0; li < layers.size(); ++li) {
    AnimatorLayer& layer = layers[li];
    const std::string L = std::to_string(li);
    if (layer.states.empty()) fail({"layers", L, "states"}, "a layer needs at least one state");
    // Written as a negated range so that NaN, for which these comparisons are false, is refused
    // too.
    if (!(layer.weight >= 0 && layer.weight <= 1)) fail({"layers", L, "weight"}, "the weight must lie in 0..1");
    for (size_t si = 0; si < layer.states.size(); ++si) {
      const AnimatorState& s = layer.states[si];
      if (s.name.empty()) fail({"layers", L, "states", std::to_string(si), "name"}, "a state needs a name");
      // With states "Idle", "Walk", "Idle", the search for index 2 returns 0, so the later one is
      // reported.
      if (layer.FindState(s.name) != static_cast<int>(si))
        fail({"layers", L, "states", std::to_string(si), "name"}, "a second state named \"" + s.name + "\"");
      if (!(s.speed >= 0 && std::isfinite(s.speed)))
        fail({"layers", L, "states", std::to_string(si), "speed"}, "the speed must be 0 or more");
    }
    // Index 0 is valid here because an empty layer has already failed.
    layer.defaultIndex = 0;
    if (!layer.defaultState.empty()) {
      layer.defaultIndex = layer.FindState(layer.defaultState);
      if (layer.defaultIndex < 0)
        fail({"layers", L, "defaultState"}, "no state named \"" + layer.defaultState + "\"");
    }
    // Runs once the whole state list is loaded, so a transition may name a state further down. The
    // path in `at` locates the transition in the content, and `here` extends a copy of it by one
    // key.
    auto check = [&](AnimatorTransition& t, std::vector<std::string> at) {
      auto here = [&](std::string key) {
        auto p = at;
        p.push_back(std::move(key));
        return p;
      };
      t.toIndex = layer.FindState(t.to);
      if (t.toIndex < 0) fail(here("to"), "no state named \"" + t.to + "\"");
      if (!(t.duration >= 0 && std::isfinite(t.duration))) fail(here("duration"), "the duration must be 0 or more");
      // Negative values pass, as they mean no exit time.
      if (!std::isfinite(t.exitTime)) fail(here("exitTime"), "the exit time must be a number");
      if (!(t.offset >= 0 && t.offset <= 1)) fail(here("offset"), "the offset must lie in 0..1");
      if (t.conditions.empty() && !t.HasExitTime())
        fail(at, "a transition needs conditions or an exit time, or it would fire at once, every time");
      for (size_t ci = 0; ci < t.conditions.size(); ++ci) {
        AnimatorCondition& c = t.conditions[ci];
        const auto cat = [&] {
          auto p = here("conditions");
          p.push_back(std::to_string(ci));
          return p;
        }();
        c.parameterIndex = FindParameter(c.parameter);
        if (c.parameterIndex < 0) fail(cat, "no parameter named \"" + c.parameter + "\"");
        const ParameterType type = parameters[c.parameterIndex].type;
        const bool compares = c.mode == ConditionMode::Greater || c.mode == ConditionMode::Less;
        // The first half ties '<' and '>' to floats, so "speed" alone and "moving > 1" both fail.
        // The second keeps '!' for bools, so "!punchLeft" on a trigger fails.
        if (compares != (type == ParameterType::Float) || (c.mode == ConditionMode::IfNot && type != ParameterType::Bool))
          fail(cat, "\"" + c.parameter + "\" is " + KindName(type) + " and cannot be tested this way");
      }
    };
    for (size_t si = 0; si < layer.states.size(); ++si)
      for (size_t ti = 0; ti < layer.states[si].transitions.size(); ++ti)
        check(layer.states[si].transitions[ti], {"layers", L, "states", std::to_string(si), "transitions", std::to_string(ti)});
    for (size_t ti = 0; ti < layer.anyState.size(); ++ti)
      check(layer.anyState[ti], {"layers", L, "anyState", std::to_string(ti)});
  }
}

}  // namespace rf
