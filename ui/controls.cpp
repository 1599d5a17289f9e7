#include "ui/controls.h"

#include <algorithm>

#include "base/text.h"
#include "ui/forms.h"

namespace ui {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Last created goes first, as the VCL destroys them.
  while (!components_.empty()) {
    TComponent* component = components_.back();
    component->BeforeDestruction();
    components_.pop_back();
    component->owner_ = nullptr;
    delete component;
  }
  if (owner_) std::erase(owner_->components_, this);
}

TComponent* TComponent::FindComponent(std::wstring_view name) const {
  // Called for every control a form file names and a skin applies: the
  // length test spares most names the case-folding comparison.
  for (TComponent* component : components_) {
    const std::wstring& candidate = component->Name();
    if (candidate.size() == name.size() && base::EqualsIgnoreAsciiCase(candidate, name)) return component;
  }
  return nullptr;
}

void TComponent::RemoveComponent(TComponent* component) {
  if (std::find(components_.begin(), components_.end(), component) == components_.end()) return;
  component->BeforeDestruction();
  delete component;  // its destructor leaves the list
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() { SetParent(nullptr); }

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    Changed(TChange::Removed);
    std::erase(parent_->controls_, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->controls_.push_back(this);
    Changed(TChange::Visibility);
  }
}

TForm* TControl::ParentForm() const { return parent_ ? parent_->ParentForm() : nullptr; }

void TControl::SetBounds(int left, int top, int width, int height) {
  const TRect bounds{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  if (bounds == bounds_) return;
  Changed(TChange::Paint);  // the old place needs repainting too
  bounds_ = bounds;
  Changed(TChange::Bounds);
}

TRect TControl::FormRect() const {
  TRect rect = bounds_;
  for (const TControl* p = parent_; p && !dynamic_cast<const TForm*>(p); p = p->parent_) {
    rect.Left += p->Left();
    rect.Right += p->Left();
    rect.Top += p->Top();
    rect.Bottom += p->Top();
  }
  return rect;
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(TChange::Visibility);
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(TChange::State);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Changed(TChange change) {
  if (TForm* form = ParentForm()) form->ControlChanged(*this, change);
}

TWinControl::~TWinControl() {
  // Children that outlive their parent (owned elsewhere) lose it.
  while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

TControl* TWinControl::ControlAtPos(TPoint p) const {
  for (const bool windowed : {true, false}) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
      TControl* control = *it;
      if (control->IsWindowed() != windowed || !control->Visible() || !control->BoundsRect().Contains(p))
        continue;
      if (!control->Enabled()) return nullptr;
      if (auto* container = dynamic_cast<TWinControl*>(control)) {
        if (TControl* inner = container->ControlAtPos({p.X - control->Left(), p.Y - control->Top()}))
          return inner;
      }
      return control;
    }
  }
  return nullptr;
}

}  // namespace ui
