#include "runtime/core/Reflect.h"

#include "runtime/core/Object.h"

namespace rf {

static std::string ErrorText(const std::string& file, const std::string& path, const std::string& message) {
  std::string s = "Content error in " + (file.empty() ? std::string("(unknown file)") : file);
  if (!path.empty()) s += " at " + path;
  return s + ": " + message;
}

ContentError::ContentError(std::string f, std::string p, std::string m)
    : std::runtime_error(ErrorText(f, p, m)), file(std::move(f)), path(std::move(p)), message(std::move(m)) {}

void LoadContext::Push(std::string_view key) { path_.emplace_back(key); }
void LoadContext::Push(size_t index) { path_.push_back(std::to_string(index)); }

std::string LoadContext::PathString() const {
  std::string s;
  for (const auto& p : path_) s += "/" + p;
  return s;
}

void LoadContext::Fail(const std::string& message) const { throw ContentError(file_, PathString(), message); }

namespace detail {
static const char* KindOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    default: return "an integer";
  }
}

void TypeFail(const LoadContext& ctx, const char* expected, const Json& got) {
  ctx.Fail(std::string("expected ") + expected + ", found " + KindOf(got));
}

float ReadFloat(const Json& v, const LoadContext& ctx) {
  if (v.is_number()) return v.get<float>();
  // Infinity is authorable (an unlimited drive force, for example).
  if (v.is_string() && (v == "inf" || v == "Infinity")) return std::numeric_limits<float>::infinity();
  TypeFail(ctx, "a number", v);
}
}  // namespace detail

void Codec<Quat>::Read(const Json& v, Quat& out, LoadContext& ctx) {
  if (v.is_array() && v.size() == 3) {
    Vec3 e;
    Codec<Vec3>::Read(v, e, ctx);
    out = EulerDegrees(e);
    return;
  }
  if (v.is_array() && v.size() == 4) {
    Vec4 q;
    Codec<Vec4>::Read(v, q, ctx);
    if (glm::length(q) < 1e-6f) ctx.Fail("a rotation quaternion cannot be zero");
    out = glm::normalize(Quat(q.w, q.x, q.y, q.z));
    return;
  }
  detail::TypeFail(ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]", v);
}

Object* ReadObjectRef(const Json& v, LoadContext& ctx) {
  if (v.is_null()) return nullptr;
  if (!v.is_string()) detail::TypeFail(ctx, "an object path", v);
  return ctx.FindObject(v.get<std::string>());
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

void TypeInfo::ReadFields(void* self, const Json& object, LoadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
  if (!object.is_object()) detail::TypeFail(ctx, "an object", object);
  for (auto& [key, value] : object.items()) {
    bool skipped = false;
    for (auto s : skip) skipped |= key == s;
    if (skipped) continue;
    const FieldInfo* f = FindField(key);
    ctx.Push(key);
    if (!f) ctx.Fail(name + " has no field \"" + key + "\"");
    f->read(self, value, ctx);
    ctx.Pop();
  }
}

void TypeInfo::CopyFields(const void* src, void* dst, const CopyContext& ctx) const {
  for (const auto& f : fields) f.copy(src, dst, ctx);
}

std::unordered_map<std::string, const TypeInfo*>& TypeRegistry::Components() {
  static std::unordered_map<std::string, const TypeInfo*> map;
  return map;
}

const TypeInfo* TypeRegistry::FindComponent(std::string_view name) {
  auto it = Components().find(std::string(name));
  return it == Components().end() ? nullptr : it->second;
}

}  // namespace rf
