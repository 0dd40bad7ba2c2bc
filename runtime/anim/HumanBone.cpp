/*
 * Translates between humanoid bones and their content names through the EnumNames table, and reads
 * an authored bone map into one path slot per bone.
 */
#include "runtime/anim/HumanBone.h"

namespace rf {

const char* HumanBoneName(HumanBone bone) {
  for (const auto& [name, b] : EnumNames<HumanBone>::values)
    if (b == bone) return name;
  return "";
}

void Codec<HumanBonePaths>::Read(const Json& v, HumanBonePaths& out, LoadContext& ctx) {
  if (!v.is_object()) detail::TypeFail(ctx, "an object of bone names to child paths", v);
  out = {};
  for (const auto& [key, path] : v.items()) {
    ctx.Push(key);
    // Count stands for "no match"; as an index it would lie one past the array, so it must fail
    // before the store below.
    HumanBone bone = HumanBone::Count;
    for (const auto& [name, b] : EnumNames<HumanBone>::values)
      if (key == name) bone = b;
    if (bone == HumanBone::Count) ctx.Fail("unknown humanoid bone \"" + key + "\"");
    if (!path.is_string()) detail::TypeFail(ctx, "a child path", path);
    if (path.get<std::string>().empty()) ctx.Fail("the child path is empty");
    out.paths[static_cast<int>(bone)] = path.get<std::string>();
    ctx.Pop();
  }
}

}  // namespace rf
