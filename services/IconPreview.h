#pragma once
// Builds one picture widget per picture of a list, as children named icon0, icon1, ...
#include <memory>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/render/Picture.h"

namespace rf {

class IconPreview : public Component {
  RF_COMPONENT(IconPreview)
 public:
  std::vector<std::shared_ptr<const Picture>> icons;  // the pictures, in order
  Ref<Object> icon;                                  // the widget object created last

  static void Describe(TypeBuilder<IconPreview>& t) { t.Field("icons", &IconPreview::icons); }

  // Creates the widgets, once.
  void OnCreate() override;
};

}  // namespace rf
