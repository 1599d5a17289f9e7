// Components and controls: the ownership tree (an owner keeps its components
// in creation order and destroys them), the parent tree (where a control
// sits and is painted) and the mouse handling shared by every control.
#pragma once

#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

class TForm;
class TWinControl;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual const wchar_t* ClassName() const = 0;
  // Runs just before the owner destroys the component (forms fire OnDestroy).
  virtual void BeforeDestruction() {}

  const std::wstring& Name() const { return name_; }
  void SetName(std::wstring name) { name_ = std::move(name); }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  TComponent* Owner() const { return owner_; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  // By name, without regard to case; nullptr when none has it.
  TComponent* FindComponent(std::wstring_view name) const;
  // Destroys and removes one owned component.
  void RemoveComponent(TComponent* component);

  // Set while a form loader reads the component's properties, as the VCL's
  // csLoading: what follows from several properties waits for Loaded(),
  // which the loader calls once the whole form is read.
  bool Loading() const { return loading_; }
  void SetLoading() { loading_ = true; }
  virtual void Loaded() { loading_ = false; }

 private:
  bool loading_ = false;
  std::wstring name_;
  int tag_ = 0;
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// What changed, so a renderer can keep its native widget in step cheaply.
// Removed: the control is leaving its parent (or being destroyed).
enum class TChange { Paint, Bounds, Visibility, State, Items, Removed };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  // The form the control sits on (itself for a form); nullptr when unparented.
  virtual TForm* ParentForm() const;

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  virtual void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  virtual void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return bounds_; }
  // The control's rectangle in its form's client coordinates.
  TRect FormRect() const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to the form.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Windowed controls are native widgets; the others are painted by their parent.
  virtual bool IsWindowed() const { return false; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // What a click does: the control's own action, then OnClick.
  virtual void Click();
  void DblClick();
  // Fire the mouse events with control-relative coordinates; a control
  // that follows the mouse itself (a track bar) acts first.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // Tells the form's renderer to repaint or resynchronise the control.
  void Changed(TChange change = TChange::Paint);

 private:
  TWinControl* parent_ = nullptr;
  TRect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
};

// The last component of class T (or derived) among `owner`'s components,
// in component order, whose tag is `tag`; nullptr for none.
template <class T>
T* FindLastByTag(const TComponent& owner, int tag) {
  for (int i = owner.ComponentCount() - 1; i >= 0; --i) {
    if (auto* match = dynamic_cast<T*>(owner.Components(i)); match && match->Tag() == tag) return match;
  }
  return nullptr;
}

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;
  bool IsWindowed() const override { return true; }
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  // The topmost showing, enabled child under `p` (parent coordinates),
  // searching into containers; nullptr for none.
  TControl* ControlAtPos(TPoint p) const;

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace ui
