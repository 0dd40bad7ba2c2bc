/*
 * Turns JSON values into typed fields and reports mistakes with the file and the place in it.
 * ReadFields finds the field for each key and keeps that key on the context's path while the
 * field's reader runs. The readers check kind and range before converting, and a failed check ends
 * in LoadContext::Fail, which throws a ContentError carrying the path at that moment.
 */
#include "runtime/core/Reflect.h"

#include <cmath>
#include <cstdio>

#include "runtime/core/Object.h"

namespace rf {

static std::string ErrorText(const std::string& file, const std::string& path, const std::string& message) {
  std::string s = "Content error in " + (file.empty() ? std::string("(unknown file)") : file);
  if (!path.empty()) s += " at " + path;
  return s + ": " + message;
}

// The base class is initialised first, so the full text is built before the three strings are
// moved into the members.
ContentError::ContentError(std::string f, std::string p, std::string m)
    : std::runtime_error(ErrorText(f, p, m)), file(std::move(f)), path(std::move(p)), message(std::move(m)) {}

void LoadContext::Push(std::string_view key) { path_.emplace_back(key); }
void LoadContext::Push(size_t index) { path_.push_back(std::to_string(index)); }

// Each step gets a leading slash: the key "objects" and then index 3 give "/objects/3". At the top
// level the result is empty, and the error text leaves the place out.
std::string LoadContext::PathString() const {
  std::string s;
  for (const auto& p : path_) s += "/" + p;
  return s;
}

// Throws on every call, so code after a failed check can rely on the check having held.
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
    // Signed and unsigned integers are separate kinds in the JSON library, and both end up here.
    default: return "an integer";
  }
}

void TypeFail(const LoadContext& ctx, const char* expected, const Json& got) {
  ctx.Fail(std::string("expected ") + expected + ", found " + KindOf(got));
}

// Integers as integers, others as the shortest usual form (1e+39).
static std::string NumberText(double v) {
  // The 1e15 limit keeps the cast within long long: 3.0 prints as "3", while 2.5 and 1e39 go to
  // the general form below.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

float ReadFloat(const Json& v, const LoadContext& ctx) {
  if (!v.is_number()) TypeFail(ctx, "a number", v);
  const double d = v.get<double>();
  // Written as a negated comparison so that NaN fails as well. 1e39 is a valid double but is
  // refused here, before the cast to float.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
    ctx.Fail("expected a number within the float range, found " + NumberText(d));
  return static_cast<float>(d);
}

int ReadInt(const Json& v, const LoadContext& ctx) {
  if (!v.is_number_integer()) TypeFail(ctx, "an integer", v);
  // Each kind is compared in its own type; an unsigned value above the int64 range could look
  // negative if read as signed.
  const bool fits = v.is_number_unsigned()
                        ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                        : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                              v.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) ctx.Fail("expected an integer from -2147483648 to 2147483647, found " + v.dump());
  return static_cast<int>(v.get<int64_t>());
}

void CheckNumber(double v, const Range& r, const LoadContext& ctx) {
  // The negated comparisons make NaN count as too low. With min 0 and aboveMin set, 0 itself is
  // refused; without it, 0 passes.
  const bool low = r.aboveMin ? !(v > r.min) : !(v >= r.min);
  if (low || !(v <= r.max)) {
    const bool hasMin = std::isfinite(r.min), hasMax = std::isfinite(r.max);
    std::string bound;
    if (hasMin && hasMax && !r.aboveMin)
      bound = "from " + NumberText(r.min) + " to " + NumberText(r.max);
    else if (hasMin && hasMax)
      bound = "above " + NumberText(r.min) + " and at most " + NumberText(r.max);
    else if (hasMin)
      bound = (r.aboveMin ? "above " : "at least ") + NumberText(r.min);
    else
      bound = "at most " + NumberText(r.max);
    ctx.Fail("must be " + bound + ", found " + NumberText(v));
  }
  // Checked apart from the bounds, since a range such as -1 to 1 contains 0.
  if (r.nonZero && v == 0) ctx.Fail("must not be 0");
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
    // Normalising divides by the length, so a zero quaternion has to be refused first.
    if (glm::length(q) < 1e-6f) ctx.Fail("a rotation quaternion cannot be zero");
    // Its length overflows a float, and normalising would give a zero rotation.
    if (!std::isfinite(glm::length(q))) ctx.Fail("a rotation quaternion's length must stay within the float range");
    // Content lists x, y, z, w, but this constructor takes w first.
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

// Only keys present in the JSON are read, so a field that is not mentioned keeps the value it
// already has in `self`. Keys in `skip` are passed over without a lookup.
void TypeInfo::ReadFields(void* self, const Json& object, LoadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
  if (!object.is_object()) detail::TypeFail(ctx, "an object", object);
  for (auto& [key, value] : object.items()) {
    bool skipped = false;
    for (auto s : skip) skipped |= key == s;
    if (skipped) continue;
    const FieldInfo* f = FindField(key);
    // Pushed before the check for an unknown field, so that the error's path ends in the offending
    // key.
    ctx.Push(key);
    if (!f) ctx.Fail(name + " has no field \"" + key + "\"");
    f->read(self, value, ctx);
    ctx.Pop();
  }
}

// The pointers are untyped, so both must point to objects of the type this TypeInfo describes.
void TypeInfo::CopyFields(const void* src, void* dst, const CopyContext& ctx) const {
  for (const auto& f : fields) f.copy(src, dst, ctx);
}

std::unordered_map<std::string, const TypeInfo*>& TypeRegistry::Components() {
  // Built on first use, so it can be filled during static initialisation whatever the order of the
  // source files.
  static std::unordered_map<std::string, const TypeInfo*> map;
  return map;
}

const TypeInfo* TypeRegistry::FindComponent(std::string_view name) {
  auto it = Components().find(std::string(name));
  return it == Components().end() ? nullptr : it->second;
}

}  // namespace rf
