// Property names and values of the form files, per component class.
#include <cstdlib>

#include "base/text.h"
#include "platform/crypto.h"
#include "ui/dialogs.h"
#include "ui/form_load_context.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/image_list.h"
#include "ui/list_boxes.h"
#include "ui/media_player.h"
#include "ui/menus.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace ui {
namespace {

using json = nlohmann::ordered_json;

// Names are matched letter for letter by FormLoadContext::Color, so "clred" is not clRed.
struct ColorName {
  const char* name;
  TColor color;
};
constexpr ColorName kColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon},   {"clGreen", clGreen},
    {"clNavy", clNavy},   {"clGray", clGray},       {"clSilver", clSilver},
    {"clRed", clRed},     {"clLime", clLime},       {"clYellow", clYellow},
    {"clBlue", clBlue},   {"clFuchsia", clFuchsia}, {"clAqua", clAqua},
    {"clWhite", clWhite}, {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
    {"clNone", clNone},
};

using Setter = bool (*)(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                        const std::string& at);

// The setters below share one contract with ApplyProperty. False means that the component's class
// or the property name is not theirs and the next setter is to be asked; true means the property
// is set. A value of the wrong kind does neither: the conversion in `c` throws with the line of
// `at`. So a setter must test class and name before it converts the value.
bool ComponentProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                       const std::string& at) {
  if (name != "Tag") return false;
  component.SetTag(c.Int(v, at));
  return true;
}

// Covers what controls have in common. Visible is left out for a form: the name then matches no
// setter and is reported as unknown, so a form file cannot show its form by itself.
bool ControlProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                     const std::string& at) {
  auto* control = dynamic_cast<TControl*>(&component);
  if (!control) return false;
  if (name == "Left")
    control->SetLeft(c.Int(v, at));
  else if (name == "Top")
    control->SetTop(c.Int(v, at));
  else if (name == "Width")
    control->SetWidth(c.Int(v, at));
  else if (name == "Height")
    control->SetHeight(c.Int(v, at));
  else if (name == "Visible" && !dynamic_cast<TForm*>(control))
    control->SetVisible(c.Bool(v, at));
  else if (name == "Enabled")
    control->SetEnabled(c.Bool(v, at));
  else
    return false;
  return true;
}

// Values of the form itself. The loader applies them before it makes any component, so the font
// set here is the one that the controls then start from.
bool FormProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                  const std::string& at) {
  auto* form = dynamic_cast<TForm*>(&component);
  if (!form) return false;
  if (name == "Caption")
    form->SetCaption(c.Text(v, at));
  else if (name == "ClientWidth")
    form->SetClientWidth(c.Int(v, at));
  else if (name == "ClientHeight")
    form->SetClientHeight(c.Int(v, at));
  else if (name == "BorderStyle") {
    // Enum returns the position in the list, which is cast straight to the enum: "bsDialog" gives
    // 3. The names must therefore stand in the order of the enum's values, with none left out; the
    // same holds for each list of names in this file.
    form->SetBorderStyle(static_cast<TFormBorderStyle>(
        c.Enum(v, at, {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})));
  } else if (name == "Position") {
    form->SetPosition(
        static_cast<TPosition>(c.Enum(v, at,
                                      {"poDesigned", "poDefault", "poScreenCenter", "poDesktopCenter",
                                       "poMainFormCenter", "poOwnerFormCenter"})));
  } else if (name == "DoubleBuffered")
    form->SetDoubleBuffered(c.Bool(v, at));
  else if (name == "Color")
    form->SetColor(c.Color(v, at));
  else if (name == "Font")
    c.Font(*form->Font(), v, at);
  else if (name == "Icon")
    c.Picture(*form->Icon(), v, at);
  else
    return false;
  return true;
}

// Picture changes the image's own picture object in place, from a file or from inline data; the
// other values are plain switches.
bool ImageProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                   const std::string& at) {
  auto* image = dynamic_cast<TImage*>(&component);
  if (!image) return false;
  if (name == "Picture")
    c.Picture(*image->Picture(), v, at);
  else if (name == "AutoSize")
    image->SetAutoSize(c.Bool(v, at));
  else if (name == "Stretch")
    image->SetStretch(c.Bool(v, at));
  else if (name == "Transparent")
    image->SetTransparent(c.Bool(v, at));
  else if (name == "Center")
    image->SetCenter(c.Bool(v, at));
  else
    return false;
  return true;
}

// The label has its own Font and Caption branches because StdProperty looks only at TStdControl.
bool LabelProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                   const std::string& at) {
  auto* label = dynamic_cast<TLabel*>(&component);
  if (!label) return false;
  if (name == "Caption")
    label->SetCaption(c.Text(v, at));
  else if (name == "Font")
    c.Font(*label->Font(), v, at);
  else if (name == "Color")
    label->SetColor(c.Color(v, at));
  else if (name == "Transparent")
    label->SetTransparent(c.Bool(v, at));
  else if (name == "WordWrap")
    label->SetWordWrap(c.Bool(v, at));
  else if (name == "AutoSize")
    label->SetAutoSize(c.Bool(v, at));
  else if (name == "Alignment") {
    // "taCenter" is third in the list and gives 2, so centring comes after right alignment here,
    // unlike in Layout below, where "tlCenter" gives 1.
    label->SetAlignment(
        static_cast<TAlignment>(c.Enum(v, at, {"taLeftJustify", "taRightJustify", "taCenter"})));
  } else if (name == "Layout") {
    label->SetLayout(static_cast<TTextLayout>(c.Enum(v, at, {"tlTop", "tlCenter", "tlBottom"})));
  } else
    return false;
  return true;
}

// Bevels and shapes both have a property called Shape, with different lists of values, so the
// class is settled first. The bevel branch returns in every case and does not fall through to the
// shape.
bool ShapeProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                   const std::string& at) {
  if (auto* bevel = dynamic_cast<TBevel*>(&component)) {
    if (name == "Shape") {
      bevel->SetShape(static_cast<TBevelShape>(c.Enum(
          v, at,
          {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"})));
    } else if (name == "Style") {
      bevel->SetStyle(static_cast<TBevelStyle>(c.Enum(v, at, {"bsLowered", "bsRaised"})));
    } else
      return false;
    return true;
  }
  auto* shape = dynamic_cast<TShape*>(&component);
  if (!shape) return false;
  if (name == "Shape") {
    shape->SetShape(static_cast<TShapeType>(
        c.Enum(v, at, {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"})));
  } else if (name == "Brush" && v.is_object()) {
    // The members are set one by one in file order, so those left out keep their values. An
    // unknown member faults here with its own path, such as .../Brush/Colour, because returning
    // false would put the blame on Brush as a whole.
    for (const auto& [key, value] : v.items()) {
      if (key == "Color")
        shape->Brush()->SetColor(c.Color(value, at + "/" + key));
      else if (key == "Style") {
        shape->Brush()->SetStyle(
            static_cast<TBrushStyle>(c.Enum(value, at + "/" + key, {"bsSolid", "bsClear"})));
      } else
        c.Fail(at + "/" + key, "a brush has Color and Style, not " + key);
    }
  } else if (name == "Pen" && v.is_object()) {
    // Works as for the brush, with a width besides. Members set before a faulty one stay set.
    for (const auto& [key, value] : v.items()) {
      if (key == "Color")
        shape->Pen()->SetColor(c.Color(value, at + "/" + key));
      else if (key == "Width")
        shape->Pen()->SetWidth(c.Int(value, at + "/" + key));
      else if (key == "Style") {
        shape->Pen()->SetStyle(
            static_cast<TPenStyle>(c.Enum(value, at + "/" + key, {"psSolid", "psDash", "psDot", "psClear"})));
      } else
        c.Fail(at + "/" + key, "a pen has Color, Width and Style, not " + key);
    }
  } else
    return false;
  return true;
}

// Each entry is converted under its own path, so a number in third place of Items is reported at
// .../Items/2. An empty list is valid and gives no texts.
std::vector<std::wstring> Texts(FormLoadContext& c, const json& v, const std::string& at) {
  if (!v.is_array()) c.Fail(at, "expected a list of texts");
  std::vector<std::wstring> texts;
  for (size_t i = 0; i < v.size(); ++i) texts.push_back(c.Text(v[i], at + "/" + std::to_string(i)));
  return texts;
}

// The class tests follow one another without else, since one component can pass several: a button
// that is a TStdControl takes Caption in the first block and ModalResult in the second. In `return
// x, true` the setter runs first and the result is true.
bool StdProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                 const std::string& at) {
  if (auto* std = dynamic_cast<TStdControl*>(&component)) {
    if (name == "Caption") return std->SetCaption(c.Text(v, at)), true;
    if (name == "Font") return c.Font(*std->Font(), v, at), true;
  }
  if (auto* button = dynamic_cast<TBitBtn*>(&component)) {
    if (name == "ModalResult") return button->SetModalResult(c.Int(v, at)), true;
    if (name == "Default") return button->SetDefault(c.Bool(v, at)), true;
  }
  if (auto* check = dynamic_cast<TCheckBox*>(&component); check && name == "Checked") {
    return check->SetChecked(c.Bool(v, at)), true;
  }
  if (auto* radio = dynamic_cast<TRadioButton*>(&component); radio && name == "Checked") {
    return radio->SetChecked(c.Bool(v, at)), true;
  }
  if (auto* combo = dynamic_cast<TComboBox*>(&component)) {
    // SetItems replaces the texts as a whole. ItemIndex is a separate property, applied when the
    // file reaches it, so the file's order decides which of the two comes first.
    if (name == "Items") return combo->SetItems(Texts(c, v, at)), true;
    if (name == "ItemIndex") return combo->SetItemIndex(c.Int(v, at)), true;
    if (name == "Style") {
      return combo->SetStyle(static_cast<TComboBoxStyle>(c.Enum(v, at, {"csDropDown", "csDropDownList"}))),
             true;
    }
  }
  return false;
}

// List boxes are handled apart from StdProperty, with their own font; the loader likewise copies
// the form's font to them in a step of their own.
bool ListBoxProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                     const std::string& at) {
  auto* list = dynamic_cast<TListBox*>(&component);
  if (!list) return false;
  if (name == "Items")
    list->SetItems(Texts(c, v, at));
  else if (name == "ItemIndex")
    list->SetItemIndex(c.Int(v, at));
  else if (name == "Font")
    c.Font(*list->Font(), v, at);
  else
    return false;
  return true;
}

// Progress bars, track bars and notebooks: controls with a current position or page.
bool RangeProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                   const std::string& at) {
  if (auto* bar = dynamic_cast<TProgressBar*>(&component)) {
    // SetRange takes both ends at once, while the file gives them one at a time. So Min passes the
    // present Max along and Max the present Min, and each property leaves the other end as it
    // stands.
    if (name == "Min") return bar->SetRange(c.Int(v, at), bar->Max()), true;
    if (name == "Max") return bar->SetRange(bar->Min(), c.Int(v, at)), true;
    if (name == "Position") return bar->SetPosition(c.Int(v, at)), true;
    if (name == "Step") return bar->SetStep(c.Int(v, at)), true;
    if (name == "Smooth") return bar->SetSmooth(c.Bool(v, at)), true;
  }
  if (auto* track = dynamic_cast<TTrackBar*>(&component)) {
    if (name == "Min") return track->SetRange(c.Int(v, at), track->Max()), true;
    if (name == "Max") return track->SetRange(track->Min(), c.Int(v, at)), true;
    if (name == "Position") return track->SetPosition(c.Int(v, at)), true;
    if (name == "PageSize") return track->SetPageSize(c.Int(v, at)), true;
    if (name == "Orientation") {
      return track->SetOrientation(
                 static_cast<TTrackBarOrientation>(c.Enum(v, at, {"trHorizontal", "trVertical"}))),
             true;
    }
  }
  // The loader applies these two twice: with the other properties, and again after the pages have
  // been added.
  if (auto* notebook = dynamic_cast<TNotebook*>(&component)) {
    if (name == "PageIndex") return notebook->SetPageIndex(c.Int(v, at)), true;
    if (name == "ActivePage") return notebook->SetActivePage(c.Text(v, at)), true;
  }
  return false;
}

// Mostly components that are not drawn on the form. A timer, a menu item and a tray icon answer to
// the same names, such as Enabled or Visible, with setters of their own, so each block tests the
// class before the name.
bool NonVisualProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& v,
                       const std::string& at) {
  if (auto* timer = dynamic_cast<TTimer*>(&component)) {
    if (name == "Interval") return timer->SetInterval(static_cast<unsigned>(c.Int(v, at))), true;
    if (name == "Enabled") return timer->SetEnabled(c.Bool(v, at)), true;
  }
  if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
    if (name == "Caption") return item->SetCaption(c.Text(v, at)), true;
    if (name == "Checked") return item->SetChecked(c.Bool(v, at)), true;
    if (name == "RadioItem") return item->SetRadioItem(c.Bool(v, at)), true;
    if (name == "GroupIndex") return item->SetGroupIndex(c.Int(v, at)), true;
    if (name == "AutoCheck") return item->SetAutoCheck(c.Bool(v, at)), true;
    if (name == "Visible") return item->SetVisible(c.Bool(v, at)), true;
    if (name == "Enabled") return item->SetEnabled(c.Bool(v, at)), true;
  }
  if (auto* tray = dynamic_cast<TTrayIcon*>(&component)) {
    if (name == "Hint") return tray->SetHint(c.Text(v, at)), true;
    if (name == "Visible") return tray->SetVisible(c.Bool(v, at)), true;
    if (name == "Icon") return c.Picture(*tray->Icon(), v, at), true;
    if (name == "MinimizeToTray") return tray->SetMinimizeToTray(c.Bool(v, at)), true;
    if (name == "IconIndex") return tray->SetIconIndex(c.Int(v, at)), true;
  }
  // The old images go first, so the list ends up with the pictures of the file in file order. A
  // picture that cannot be loaded faults with its own index, and those before it are already in
  // the list.
  if (auto* list = dynamic_cast<TImageList*>(&component); list && name == "Images") {
    if (!v.is_array()) c.Fail(at, "Images must be a list of pictures");
    list->Clear();
    for (size_t i = 0; i < v.size(); ++i) {
      TPicture picture;
      c.Picture(picture, v[i], at + "/" + std::to_string(i));
      list->Add(picture);
    }
    return true;
  }
  // Maps names to the dialog's text fields. It holds pointers into this one dialog and so is made
  // for each call. In the return, the assignment binds tighter than the comma: the text is stored
  // first, then true is returned.
  if (auto* dialog = dynamic_cast<TOpenDialog*>(&component)) {
    const std::map<std::string, std::wstring*> texts = {{"FileName", &dialog->FileName},
                                                        {"Filter", &dialog->Filter},
                                                        {"InitialDir", &dialog->InitialDir},
                                                        {"DefaultExt", &dialog->DefaultExt},
                                                        {"Title", &dialog->Title}};
    if (texts.contains(name)) return *texts.at(name) = c.Text(v, at), true;
  }
  if (auto* player = dynamic_cast<TMediaPlayer*>(&component); player && name == "FileName") {
    return player->FileName = c.Text(v, at), true;
  }
  if (auto* color = dynamic_cast<TColorDialog*>(&component); color && name == "Color") {
    return color->Color = c.Color(v, at), true;
  }
  return false;
}

// Asked from left to right, and the first to return true ends the search, so a name handled early
// hides the same name further on. The general ControlProperty stands last and gets what the
// special setters leave. A new setter has to be listed here, or its properties count as unknown.
constexpr Setter kSetters[] = {ComponentProperty, FormProperty,    ImageProperty,     LabelProperty,
                               ShapeProperty,     StdProperty,     ListBoxProperty,   RangeProperty,
                               NonVisualProperty, ControlProperty};

}  // namespace

// The loader calls this for each property except PopupMenu and Icons, which it binds itself. A
// setter that meets a bad value throws out of the loop, so the fault at the end means that no
// setter knew the name for this class.
void ApplyProperty(FormLoadContext& c, TComponent& component, const std::string& name, const json& value,
                   const std::string& pointer) {
  for (Setter setter : kSetters) {
    if (setter(c, component, name, value, pointer)) return;
  }
  c.Fail(pointer, base::WideToUtf8(component.ClassName()) + " has no property " + name);
}

// Gives messages such as "main.json:12: expected true or false". It never returns, which is why
// the conversions below can end in a call to it without a return value.
void FormLoadContext::Fail(const std::string& pointer, const std::string& what) const {
  throw EFormError(base::Utf8ToWide(fileName + ":" + std::to_string(Line(pointer)) + ": " + what));
}

// Parses the text again at each call, so it belongs on the way to a fault and not in ordinary
// loading.
int FormLoadContext::Line(const std::string& pointer) const { return LineOfPointer(text_, pointer); }

// Signed and unsigned whole numbers pass; 430.0 is a floating-point number to the JSON library and
// is refused, as is "430" in quotes.
int FormLoadContext::Int(const json& value, const std::string& pointer) const {
  if (!value.is_number_integer()) Fail(pointer, "expected a whole number");
  return value.get<int>();
}

// Only the JSON words pass: 0, 1 and "true" in quotes are refused.
bool FormLoadContext::Bool(const json& value, const std::string& pointer) const {
  if (!value.is_boolean()) Fail(pointer, "expected true or false");
  return value.get<bool>();
}

// Null is refused as well, which is how the loader reports a component without a class. An empty
// text passes.
std::wstring FormLoadContext::Text(const json& value, const std::string& pointer) const {
  if (!value.is_string()) Fail(pointer, "expected a text");
  return base::Utf8ToWide(value.get<std::string>());
}

// A whole number is taken as the colour value itself. A text is first looked up among the names
// and then read as hexadecimal; whatever matches neither ends in the fault.
TColor FormLoadContext::Color(const json& value, const std::string& pointer) const {
  if (value.is_number_integer()) return value.get<TColor>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    for (const ColorName& known : kColorNames) {
      if (text == known.name) return known.color;
    }
    char* end = nullptr;
    // A lone "$" has no digits and is kept out by the length test, as strtoul would stop at once
    // on the terminator and seem to have succeeded with 0. The digits must reach the end of the
    // text: "$0000FF" gives 255, which is red, while "$00FFx" is refused.
    if (text.size() > 1 && text[0] == '$') {
      const unsigned long color = std::strtoul(text.c_str() + 1, &end, 16);
      if (*end == '\0') return static_cast<TColor>(color);
    }
  }
  Fail(pointer, "expected a colour: a number, a name such as clRed, or $BBGGRR");
}

// Compares and collects in one pass: the names already tried are joined for the message, which is
// complete only when none has matched. With "bsSolid" and "bsClear" it reads "expected one of
// bsSolid, bsClear". A value that is not a text matches nothing and gets the same message.
int FormLoadContext::Enum(const json& value, const std::string& pointer,
                          std::initializer_list<const char*> names) const {
  std::string list;
  int index = 0;
  for (const char* name : names) {
    if (value.is_string() && value.get<std::string>() == name) return index;
    // `index` is 0 only for the first name, which therefore gets no comma before it, and the same
    // step moves it on to the next name.
    list += (index++ ? ", " : "") + std::string(name);
  }
  Fail(pointer, "expected one of " + list);
}

// Changes only the members given, on top of what the font already holds. Since the loader copies
// the form's font into a control first, {"Height": -16} alters the height and keeps the name and
// colour.
void FormLoadContext::Font(TFont& font, const json& value, const std::string& pointer) const {
  if (!value.is_object()) Fail(pointer, "a font is an object of Name, Height, Size, Color and Style");
  for (const auto& [key, item] : value.items()) {
    const std::string at = pointer + "/" + key;
    if (key == "Name")
      font.SetName(Text(item, at));
    else if (key == "Height")
      font.SetHeight(Int(item, at));
    else if (key == "Size")
      font.SetSize(Int(item, at));
    else if (key == "Color")
      font.SetColor(Color(item, at));
    else if (key == "Style") {
      if (!item.is_array()) Fail(at, "a font style is a list such as [\"fsBold\"]");
      // The styles start from none, so the list replaces the old ones and an empty list clears
      // them. Each name sets the bit of its position: fsBold is 1 and fsUnderline is 4, together
      // 5. A name given twice changes nothing.
      TFontStyles styles = 0;
      for (size_t i = 0; i < item.size(); ++i) {
        styles |= 1u << Enum(item[i], at + "/" + std::to_string(i),
                             {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
      }
      font.SetStyle(styles);
    } else
      Fail(at, "a font has no " + key);
  }
}

// Takes either a text, the name of a picture file, or an object with the picture's bytes in
// Base64. Faults of the picture classes know nothing of the form file, so they are caught here and
// raised again with its name and line.
void FormLoadContext::Picture(TPicture& picture, const json& value, const std::string& pointer) const {
  try {
    if (value.is_object()) {
      // Carried in the file itself, as a form resource carries its pictures.
      if (value.size() != 1 || !value.contains("Data"))
        Fail(pointer, "an inline picture is an object holding only Data");
      std::vector<BYTE> bytes;
      if (!platform::Base64Decode(base::WideToUtf8(Text(value["Data"], pointer + "/Data")), &bytes))
        Fail(pointer + "/Data", "Data must be Base64 text");
      picture.LoadFromBytes(std::move(bytes));
      // Bytes have no file name, so the source is made from the form file and the path within it,
      // as in main.json#/components/0/properties/Picture.
      picture.SetSource(base::Utf8ToWide(fileName + "#" + pointer));
      return;
    }
    // A relative name starts from the folder of the form file, not from the current directory; the
    // path is then made absolute for LoadFromFile.
    const std::filesystem::path file = pictureFolder / base::WideToUtf8(Text(value, pointer));
    picture.LoadFromFile(base::Utf8ToWide(std::filesystem::absolute(file).string()));
  } catch (const EFormError&) {
    // Must stand before the general handler, as EFormError is an Exception too. The Fail calls
    // above have already added file and line, and a second pass would put them in front again.
    throw;
  } catch (const Exception& error) {
    Fail(pointer, base::WideToUtf8(error.Message()));
  }
}

}  // namespace ui
