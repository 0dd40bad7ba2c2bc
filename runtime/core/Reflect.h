#pragma once
// Reflection of authored fields and bindable operations, so content (JSON) can fill a
// component's fields by name, copies can carry them over, and controls can call operations.
//
// A reflected class declares `static void Describe(rf::TypeBuilder<T>& t)` listing its fields
// and operations; a component also puts RF_COMPONENT(T) in its body and is registered once at
// start-up with TypeRegistry::AddComponent<T>().
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Handle.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"

namespace rf {

using Json = nlohmann::json;

// Bad content: names the file and the JSON path of the fault.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string path, std::string message);
  const std::string file, path, message;
};

// What reading a field may need: where we are (for errors), objects by path, assets by path.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  void Push(std::string_view key);
  void Push(size_t index);
  void Pop() { path_.pop_back(); }
  std::string PathString() const;
  const std::vector<std::string>& Segments() const { return path_; }
  void SetSegments(std::vector<std::string> segments) { path_ = std::move(segments); }
  const std::string& File() const { return file_; }
  [[noreturn]] void Fail(const std::string& message) const;

  // An object of the file being loaded, by slash path; fails on a dangling path.
  virtual Object* FindObject(std::string_view path) = 0;
  // An asset by content path; fails when it does not load.
  virtual std::shared_ptr<const void> LoadAsset(std::type_index type, std::string_view path) = 0;
  template <class A>
  std::shared_ptr<const A> Load(std::string_view path) {
    return std::static_pointer_cast<const A>(LoadAsset(typeid(A), path));
  }

 protected:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}

 private:
  std::string file_;
  std::vector<std::string> path_;
};

// Maps originals to copies while an object tree is copied, so inner references follow.
class CopyContext {
 public:
  std::unordered_map<const Tracked*, Tracked*> map;
  template <class T>
  T* Remap(T* original) const {
    auto it = map.find(original);
    return it == map.end() ? original : static_cast<T*>(it->second);
  }
};

// What an authored number may be, checked as content loads; a vector's bounds hold for each
// of its components, a list's for each element. Unset bounds leave a side open.
struct Range {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool aboveMin = false;       // min itself is refused too (a mass must be above 0)
  bool nonZero = false;        // 0 is refused (each axis of a scale)
  bool nonZeroVector = false;  // the zero vector is refused (a direction)
};

// A local scale: no axis flattened to nothing or grown past ten thousand times.
inline constexpr Range kScaleRange{.min = -1e4, .max = 1e4, .nonZero = true};
// A body's mass in kilograms: something, and not more than a thousand tonnes.
inline constexpr Range kMassRange{.min = 0, .max = 1e6, .aboveMin = true};

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
  std::function<void(const void* src, void* dst, const CopyContext& ctx)> copy;
};

struct MethodInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component& self, int arg)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> create;  // components only
  bool hasFrame = false;      // overrides OnFrame
  bool hasFixedStep = false;  // overrides OnFixedStep

  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
  // Reads every key of a JSON object into the matching field; unknown keys are errors,
  // except those listed in `skip`.
  void ReadFields(void* self, const Json& object, LoadContext& ctx,
                  std::initializer_list<std::string_view> skip = {}) const;
  void CopyFields(const void* src, void* dst, const CopyContext& ctx) const;
};

template <class T>
class TypeBuilder;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) { T::Describe(b); };

// The one TypeInfo of a reflected class.
template <Reflected T>
const TypeInfo& TypeOf();

// Named enum values for content: specialise with `static constexpr std::pair<const char*, E>
// values[] = {...};` to let JSON use names.
template <class E>
struct EnumNames;

// ---- field codecs -------------------------------------------------------------------------
template <class T, class = void>
struct Codec;

namespace detail {
[[noreturn]] void TypeFail(const LoadContext& ctx, const char* expected, const Json& got);
// A number that fits a float (no infinity: health, sizes and forces must stay finite).
float ReadFloat(const Json& v, const LoadContext& ctx);
// A JSON integer that fits an int.
int ReadInt(const Json& v, const LoadContext& ctx);
void CheckNumber(double v, const Range& range, const LoadContext& ctx);

template <class N>
  requires std::is_arithmetic_v<N>
void CheckRange(N v, const Range& range, LoadContext& ctx) {
  CheckNumber(static_cast<double>(v), range, ctx);
}
template <int N, class V, glm::qualifier Q>
void CheckRange(const glm::vec<N, V, Q>& v, const Range& range, LoadContext& ctx) {
  bool zero = true;
  for (int i = 0; i < N; ++i) {
    ctx.Push(static_cast<size_t>(i));
    CheckNumber(static_cast<double>(v[i]), range, ctx);
    ctx.Pop();
    zero = zero && v[i] == V(0);
  }
  if (range.nonZeroVector && zero) ctx.Fail("must not be the zero vector");
}
template <class T>
void CheckRange(const std::vector<T>& list, const Range& range, LoadContext& ctx) {
  for (size_t i = 0; i < list.size(); ++i) {
    ctx.Push(i);
    CheckRange(list[i], range, ctx);
    ctx.Pop();
  }
}
}  // namespace detail

template <>
struct Codec<bool> {
  static void Read(const Json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) detail::TypeFail(ctx, "a boolean", v);
    out = v.get<bool>();
  }
};
template <>
struct Codec<int> {
  static void Read(const Json& v, int& out, LoadContext& ctx) { out = detail::ReadInt(v, ctx); }
};
template <>
struct Codec<float> {
  static void Read(const Json& v, float& out, LoadContext& ctx) { out = detail::ReadFloat(v, ctx); }
};
template <>
struct Codec<double> {
  static void Read(const Json& v, double& out, LoadContext& ctx) { out = detail::ReadFloat(v, ctx); }
};
template <>
struct Codec<std::string> {
  static void Read(const Json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) detail::TypeFail(ctx, "a string", v);
    out = v.get<std::string>();
  }
};
template <int N, glm::qualifier Q>
struct Codec<glm::vec<N, float, Q>> {
  static void Read(const Json& v, glm::vec<N, float, Q>& out, LoadContext& ctx) {
    if (!v.is_array() || v.size() != N) detail::TypeFail(ctx, N == 2 ? "an array of 2 numbers" : N == 3 ? "an array of 3 numbers" : "an array of 4 numbers", v);
    for (int i = 0; i < N; ++i) {
      ctx.Push(static_cast<size_t>(i));
      out[i] = detail::ReadFloat(v[i], ctx);
      ctx.Pop();
    }
  }
};
template <>
struct Codec<Quat> {
  // [x, y, z] as Euler degrees, or [x, y, z, w] as a quaternion.
  static void Read(const Json& v, Quat& out, LoadContext& ctx);
};
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& v, E& out, LoadContext& ctx) {
    if constexpr (requires { EnumNames<E>::values; }) {
      // A number must be one of the named values: others would index past tables.
      if (v.is_number_integer()) {
        const int n = detail::ReadInt(v, ctx);
        for (const auto& [name, e] : EnumNames<E>::values)
          if (static_cast<int>(e) == n) {
            out = e;
            return;
          }
        ctx.Fail("unknown value " + std::to_string(n));
      }
      if (v.is_string()) {
        for (const auto& [n, e] : EnumNames<E>::values)
          if (v.get<std::string>() == n) {
            out = e;
            return;
          }
        ctx.Fail("unknown value \"" + v.get<std::string>() + "\"");
      }
    }
    detail::TypeFail(ctx, "an enum value", v);
  }
};
template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
    if (!v.is_array()) detail::TypeFail(ctx, "an array", v);
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.Push(i);
      Codec<T>::Read(v[i], out[i], ctx);
      ctx.Pop();
    }
  }
  static void Copy(const std::vector<T>& src, std::vector<T>& dst, const CopyContext& c) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) CopyValue(src[i], dst[i], c);
  }
  template <class U>
  static void CopyValue(const U& s, U& d, const CopyContext& c) {
    if constexpr (requires { Codec<U>::Copy(s, d, c); })
      Codec<U>::Copy(s, d, c);
    else
      d = s;
  }
};
// An asset held by a shared pointer: a content path.
template <class A>
struct Codec<std::shared_ptr<const A>> {
  static void Read(const Json& v, std::shared_ptr<const A>& out, LoadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_string()) detail::TypeFail(ctx, "an asset path", v);
    out = ctx.Load<A>(v.get<std::string>());
  }
};
Object* ReadObjectRef(const Json& v, LoadContext& ctx);
// A reference to an object or a component of one: the object's path in the file.
template <class T>
struct Codec<Ref<T>> {
  static void Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
    Object* o = ReadObjectRef(v, ctx);
    if (!o) {
      out = nullptr;
      return;
    }
    if constexpr (std::is_same_v<T, Object>) {
      out = o;
    } else {
      T* c = o->template GetComponent<T>();
      if (!c) ctx.Fail("the object \"" + v.get<std::string>() + "\" has no " + TypeOf<T>().name);
      out = c;
    }
  }
  static void Copy(const Ref<T>& src, Ref<T>& dst, const CopyContext& c) { dst = c.Remap(src.Get()); }
};
// A reflected plain record embedded by value (a list element, for example).
template <Reflected T>
  requires(!std::is_base_of_v<Component, T>)
struct Codec<T> {
  static void Read(const Json& v, T& out, LoadContext& ctx) {
    if (!v.is_object()) detail::TypeFail(ctx, "an object", v);
    TypeOf<T>().ReadFields(&out, v, ctx);
  }
  static void Copy(const T& src, T& dst, const CopyContext& c) { TypeOf<T>().CopyFields(&src, &dst, c); }
};

// ---- builder ------------------------------------------------------------------------------
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field whose numbers must lie in `range` (the value, each component or each element).
  template <class F>
  TypeBuilder& Field(std::string name, F T::*member, Range range) {
    Field(std::move(name), member);
    info_.fields.back().read = [member, range](void* self, const Json& v, LoadContext& ctx) {
      F& out = static_cast<T*>(self)->*member;
      Codec<F>::Read(v, out, ctx);
      detail::CheckRange(out, range, ctx);
    };
    return *this;
  }
  template <class F>
  TypeBuilder& Field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, const Json& v, LoadContext& ctx) {
      Codec<F>::Read(v, static_cast<T*>(self)->*member, ctx);
    };
    f.copy = [member](const void* src, void* dst, const CopyContext& c) {
      const F& s = static_cast<const T*>(src)->*member;
      F& d = static_cast<T*>(dst)->*member;
      if constexpr (requires { Codec<F>::Copy(s, d, c); })
        Codec<F>::Copy(s, d, c);
      else
        d = s;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // An operation without parameters, callable from controls and animation events.
  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    info_.methods.push_back({std::move(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  // An operation taking a small int code.
  TypeBuilder& Method(std::string name, void (T::*fn)(int)) {
    info_.methods.push_back({std::move(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <Reflected T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo i;
    if constexpr (requires { T::TypeName(); })
      i.name = T::TypeName();
    else
      i.name = typeid(T).name();
    TypeBuilder<T> b(i);
    T::Describe(b);
    if constexpr (std::is_base_of_v<Component, T>) {
      if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        i.create = [] { return std::unique_ptr<Component>(new T()); };
      i.hasFrame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
      i.hasFixedStep = !std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>;
    }
    return i;
  }();
  return info;
}

// Reflected types by name, for content.
class TypeRegistry {
 public:
  template <Reflected T>
  static void AddComponent() {
    Components()[TypeOf<T>().name] = &TypeOf<T>();
  }
  static const TypeInfo* FindComponent(std::string_view name);
  static std::unordered_map<std::string, const TypeInfo*>& Components();
};

}  // namespace rf

// Inside a component class: names its type and links it to its reflection.
#define RF_COMPONENT(T)                                           \
 public:                                                          \
  static const char* TypeName() { return #T; }                    \
  const ::rf::TypeInfo& Type() const override { return ::rf::TypeOf<T>(); }

// Inside a plain reflected record or struct: names its type.
#define RF_TYPE(T) \
 public:           \
  static const char* TypeName() { return #T; }
