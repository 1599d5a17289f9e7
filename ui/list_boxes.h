// List boxes: TListBox, a list of texts with one selected, and the FileCtrl
// TDirectoryListBox, which lists a folder of the machine, its parents and
// its subfolders. Programs also use hidden ones as plain lists.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/item_list_control.h"

namespace ui {

class TListBox : public TItemListControl<TWinControl> {
 public:
  explicit TListBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TListBox"; }
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }

  // The user picked an entry: it is selected, then OnClick.
  void UserSelect(int index);

 private:
  TFont font_;
};

class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TComponent* owner) : TListBox(owner) {}
  const wchar_t* ClassName() const override { return L"TDirectoryListBox"; }

  // A Windows path of the machine, relative ones taken from the current
  // folder. Lists the drive root, each folder down to this one, then this
  // folder's subfolders in alphabetical order (without regard to case),
  // and selects this folder. False for a path that is not a folder: the
  // list is then empty and Directory() empty.
  bool SetDirectory(const std::wstring& path);
  const std::wstring& Directory() const { return directory_; }
  // The full path of item `index`: "C:\" for the root, no trailing
  // backslash otherwise; empty for an index out of range.
  std::wstring GetItemPath(int index) const;

 private:
  std::wstring directory_;
  // Items 0..directoryIndex_ lead down to the folder; the rest are its subfolders.
  int directoryIndex_ = -1;
};

}  // namespace ui
