/*
 * Builds overlay widgets in code by creating objects and filling in their components. Widget makes
 * an object with its rectangle, while Paint and Label add a look to an object they are given, so
 * MakeButton is a stack of those pieces plus the Button that takes the clicks. Anchored positions
 * run y up, unlike screen pixels, and the stacking relies on siblings drawing in tree order.
 */
#include "runtime/ui/WidgetKit.h"

#include "runtime/core/Object.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace rf::kit {

Object* OverlayCanvas(const std::string& name, int order) {
  Object* root = Object::Create(name);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = order;
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 1;
  root->AddComponent<RectTransform>();
  return root;
}

Object* Widget(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
               Vec2 size) {
  Object* o = Object::Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

Object* Fill(Object* parent, const std::string& name) {
  return Widget(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

PictureWidget* Paint(Object* o, Color color, float cornerRadius, bool touchTarget) {
  auto* p = o->AddComponent<PictureWidget>();
  p->color = color;
  p->cornerRadius = cornerRadius;
  p->raycastTarget = touchTarget;
  return p;
}

Text* Label(Object* o, const std::string& text, float size, Color color, TextAlign align) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = true;
  t->color = color;
  t->alignment = align;
  t->outline = 3;
  t->outlineColor = kInk;
  t->richText = false;
  return t;
}

Button* MakeButton(Object* parent, const std::string& name, const std::string& caption, Vec2 position, Vec2 size,
                   Color top, Color bottom, std::function<void()> onClick, float fontSize) {
  // The rim is a sibling made before the face, so it lies behind it. For a 200 x 100 button it is
  // 208 x 108 and sits 5 lower, showing 4 units at each side and 9 below.
  Object* rim = Widget(parent, name + " Rim", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {position.x, position.y - 5},
                       {size.x + 8, size.y + 8});
  Paint(rim, {0.05f, 0.03f, 0.08f, 0.85f}, size.y * 0.32f);
  Object* o = Widget(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  PictureWidget* face = Paint(o, top, size.y * 0.28f);
  face->gradient = true;
  face->bottomColor = bottom;
  // Anchored to the top 45% of the face: on a 200 x 100 button it is 184 x 37 and starts 4 units
  // below the top edge.
  Object* shine = Widget(o, "Shine", {0, 0.55f}, {1, 1}, {0.5f, 1}, {0, -4}, {-16, -8});
  Paint(shine, {1, 1, 1, 0.18f}, size.y * 0.2f);
  Text* t = Label(Fill(o, "Label"), caption, fontSize);
  t->shadowOffset = {0, 3};
  auto* button = o->AddComponent<Button>();
  if (onClick) button->AddListener(std::move(onClick));
  return button;
}

Text* Caption(Object* button) {
  // Relies on the child name MakeButton gives the label; a null button or a missing child gives
  // null.
  Object* label = button ? button->FindChild("Label") : nullptr;
  return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace rf::kit
