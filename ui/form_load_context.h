// Internal to the form loader: where each JSON value stood in the file, and
// the conversions that report faults with that line.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TForm;

class FormLoadContext {
 public:
  using json = nlohmann::ordered_json;
  // `text` is the form file's text; it must outlive the context.
  FormLoadContext(TForm& form, std::string fileName, std::filesystem::path pictureFolder, std::string_view text)
      : form(form), fileName(std::move(fileName)), pictureFolder(std::move(pictureFolder)), text_(text) {}

  [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const;
  int Line(const std::string& pointer) const;

  int Int(const json& value, const std::string& pointer) const;
  bool Bool(const json& value, const std::string& pointer) const;
  std::wstring Text(const json& value, const std::string& pointer) const;
  TColor Color(const json& value, const std::string& pointer) const;
  // One of `names` (their index), failing with the list otherwise.
  int Enum(const json& value, const std::string& pointer, std::initializer_list<const char*> names) const;
  void Font(TFont& font, const json& value, const std::string& pointer) const;
  void Picture(TPicture& picture, const json& value, const std::string& pointer) const;

  TForm& form;
  const std::string fileName;
  const std::filesystem::path pictureFolder;

 private:
  std::string_view text_;
};

// The line of `text` on which the value at the JSON pointer starts (1 when
// there is none). It reads the whole text again: only a fault needs it.
int LineOfPointer(std::string_view text, const std::string& pointer);

// Sets one property; fails through the context for unknown names and bad values.
void ApplyProperty(FormLoadContext& context, TComponent& component, const std::string& name,
                   const nlohmann::ordered_json& value, const std::string& pointer);

}  // namespace ui
