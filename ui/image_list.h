// TImageList: numbered pictures that other components show by index (the
// tray icon's pictures). Whoever shows one of them registers with the list
// to hear of changes, and of the list's end, so it never holds a dangling
// list.
#pragma once

#include <vector>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TImageList;

// A component showing pictures of a list.
class TImageListClient {
 public:
  virtual void ImagesChanged(TImageList& list) = 0;
  // The list is being destroyed; the client forgets it.
  virtual void ImagesGone(TImageList& list) = 0;

 protected:
  ~TImageListClient() = default;
};

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner) : TComponent(owner) {}
  ~TImageList() override;
  const wchar_t* ClassName() const override { return L"TImageList"; }

  int Count() const { return static_cast<int>(pictures_.size()); }
  // Appends a copy of the picture; returns its index.
  int Add(const TPicture& picture);
  // nullptr for an index out of range.
  const TPicture* Picture(int index) const;
  void Clear();

  void RegisterChanges(TImageListClient* client);
  void UnRegisterChanges(TImageListClient* client);

 private:
  void Changed();
  std::vector<TPicture> pictures_;
  std::vector<TImageListClient*> clients_;
};

}  // namespace ui
