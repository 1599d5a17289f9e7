// Internal to the form loader: where each JSON value stood in the file, and
// the conversions that report faults with that line.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TForm;

class FormLoadContext {
 public:
  using json = nlohmann::ordered_json;
  FormLoadContext(TForm& form, std::string fileName, std::filesystem::path pictureFolder,
                  std::map<std::string, int> lines)
      : form(form),
        fileName(std::move(fileName)),
        pictureFolder(std::move(pictureFolder)),
        lines_(std::move(lines)) {}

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
  std::map<std::string, int> lines_;
};

// Sets one property; fails through the context for unknown names and bad values.
void ApplyProperty(FormLoadContext& context, TComponent& component, const std::string& name,
                   const nlohmann::ordered_json& value, const std::string& pointer);

}  // namespace ui
