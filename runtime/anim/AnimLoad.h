#pragma once
// Loading of the animation assets: records read by field, then checked as a whole.
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/core/Content.h"

namespace rf::anim_detail {

// Reports faults found after the fields were read, at a JSON path set by the checker.
class CheckContext : public LoadContext {
 public:
  CheckContext(Content& content, std::string file) : LoadContext(std::move(file)), content_(content) {}
  Object* FindObject(std::string_view) override { Fail("an animation asset cannot refer to a scene object"); }
  std::shared_ptr<const void> LoadAsset(std::type_index type, std::string_view path) override {
    return content_.LoadOrThrow(type, path);
  }

 private:
  Content& content_;
};

// Registers a loader for record kind R whose Finish(LoadContext&) checks it after reading.
template <class R>
void RegisterCheckedRecord() {
  Content::RegisterLoader(
      typeid(R), {{".json"},
                  [](Content& c, const std::filesystem::path& f, const std::string& p) {
                    auto r = std::make_shared<R>();
                    rf::detail::FillRecord(c, f, p, TypeOf<R>(), r.get(), *r);
                    CheckContext ctx(c, p + f.extension().string());
                    r->Finish(ctx);
                    return std::shared_ptr<const void>(std::shared_ptr<const R>(std::move(r)));
                  },
                  [](Content& c, const std::filesystem::path& f) {
                    return rf::detail::IsRecordOfType(c, f, TypeOf<R>().name);
                  }});
}

}  // namespace rf::anim_detail
