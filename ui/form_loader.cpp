/*
 * Turns the JSON text of a form file into components of a form that already exists. The parsed
 * document is walked from the top: the form's own properties, then its components depth first,
 * then its events, and last the references that name other components. A path such as
 * /components/2/properties/Left is built along the way and goes with each value, so that a fault
 * can name its line. That line comes from parsing the text a second time with a recorder, so a
 * load without faults does not pay for it.
 */
#include "ui/form_loader.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "base/text.h"
#include "ui/dialogs.h"
#include "ui/form_load_context.h"
#include "ui/graphic_controls.h"
#include "ui/host_path.h"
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

// Walks the text as nlohmann's parser reads it, counting lines.
struct LineCountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* at;
  // Shared by all copies, since the parser takes its iterators by value: a count held in the
  // iterator itself would advance only in the parser's copy.
  int* line;
  reference operator*() const { return *at; }
  // A newline counts once it is passed, so in "{\n}" the count is 1 up to the newline and 2 at the
  // closing brace.
  LineCountingIterator& operator++() {
    if (*at == '\n') ++*line;
    ++at;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const LineCountingIterator& other) const { return at == other.at; }
};

// Records the line of every value by its JSON pointer.
class LineRecorder : public nlohmann::json_sax<json> {
 public:
  explicit LineRecorder(int* line) : line_(line) {}
  std::map<std::string, int> lines;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  // The key waits in the frame until its value arrives and takes its path from it. The object's
  // frame is already on the stack here.
  bool key(string_t& key) override {
    stack_.back().key = key;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // One open object or array: an array uses `index`, the element due next, and an object uses
  // `key`, the last key read.
  struct Frame {
    bool array;
    size_t index = 0;
    std::string key;
  };
  // Joins one step per open container, so the root value has the empty path. With the array
  // `components` at index 1 and `name` read in the object there, it gives /components/1/name. Keys
  // go in unescaped, as the Loader also joins them; the two must agree or LineOfPointer finds
  // nothing.
  std::string Pointer() const {
    std::string pointer;
    for (const Frame& frame : stack_)
      pointer += "/" + (frame.array ? std::to_string(frame.index) : frame.key);
    return pointer;
  }
  void Next() {
    if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
  }
  bool Value() {
    lines[Pointer()] = *line_;
    Next();
    return true;
  }
  // The path is taken before the push, while it still names the container; afterwards it would
  // point inside it.
  bool Open(bool array) {
    lines[Pointer()] = *line_;
    stack_.push_back({array, 0, {}});
    return true;
  }
  // The closed container was itself a value of the one around it, so the outer index moves on
  // after the pop.
  bool Close() {
    stack_.pop_back();
    Next();
    return true;
  }
  int* line_;
  std::vector<Frame> stack_;
};

using Factory = std::function<TComponent*(TComponent* owner)>;

// Built at the first call and kept. Two names may make the same class, as TButton and TBitBtn do.
// Pages and menu items have no entry: they come from the `pages` and `items` lists of their
// parent.
const std::map<std::string, Factory>& Factories() {
  static const std::map<std::string, Factory> factories = {
      {"TImage", [](TComponent* o) { return new TImage(o); }},
      {"TLabel", [](TComponent* o) { return new TLabel(o); }},
      {"TShape", [](TComponent* o) { return new TShape(o); }},
      {"TBevel", [](TComponent* o) { return new TBevel(o); }},
      {"TBitBtn", [](TComponent* o) { return new TBitBtn(o); }},
      {"TButton", [](TComponent* o) { return new TBitBtn(o); }},
      {"TCheckBox", [](TComponent* o) { return new TCheckBox(o); }},
      {"TRadioButton", [](TComponent* o) { return new TRadioButton(o); }},
      {"TComboBox", [](TComponent* o) { return new TComboBox(o); }},
      {"TProgressBar", [](TComponent* o) { return new TProgressBar(o); }},
      {"TTrackBar", [](TComponent* o) { return new TTrackBar(o); }},
      {"TGroupBox", [](TComponent* o) { return new TGroupBox(o); }},
      {"TNotebook", [](TComponent* o) { return new TNotebook(o); }},
      {"TTimer", [](TComponent* o) { return new TTimer(o); }},
      {"TPopupMenu", [](TComponent* o) { return new TPopupMenu(o); }},
      {"TCTrayIcon", [](TComponent* o) { return new TTrayIcon(o); }},
      {"TTrayIcon", [](TComponent* o) { return new TTrayIcon(o); }},
      {"TOpenDialog", [](TComponent* o) { return new TOpenDialog(o); }},
      {"TSaveDialog", [](TComponent* o) { return new TSaveDialog(o); }},
      {"TColorDialog", [](TComponent* o) { return new TColorDialog(o); }},
      {"TMediaPlayer", [](TComponent* o) { return new TMediaPlayer(o); }},
      {"TImageList", [](TComponent* o) { return new TImageList(o); }},
      {"TListBox", [](TComponent* o) { return new TListBox(o); }},
      {"TDirectoryListBox", [](TComponent* o) { return new TDirectoryListBox(o); }},
  };
  return factories;
}

class Loader {
 public:
  explicit Loader(FormLoadContext& context) : c_(context) {}

  // The order matters. The form's properties precede the children because these copy the form's
  // font when they are made, and references wait until the components they name exist. A fault
  // throws out of here and leaves what was made so far with the form.
  void Form(const json& root) {
    if (!root.is_object()) c_.Fail("", "the file holds no form object");
    const std::wstring className = c_.Text(Member(root, "class"), "/class");
    // Compared before anything is changed, so a file written for another form class leaves this
    // form untouched.
    if (className != c_.form.ClassName()) {
      c_.Fail("/class", "form class " + base::WideToUtf8(className) + " is not " +
                            base::WideToUtf8(c_.form.ClassName()));
    }
    if (root.contains("name")) c_.form.SetName(c_.Text(root["name"], "/name"));
    Properties(c_.form, root, "");
    Children(root, "", &c_.form);
    Events(c_.form, root, "");
    for (const auto& [pointer, apply] : deferred_) apply();
  }

  // Ends the loading of every component read, the form's read failing or not.
  ~Loader() {
    for (TComponent* component : loading_) component->Loaded();
  }

 private:
  // An absent key, or an `object` that is no JSON object, gives a null value, which the caller's
  // Text then refuses as an ordinary fault. The null is static because a reference to it is
  // returned.
  static const json& Member(const json& object, const char* key) {
    static const json missing;
    return object.contains(key) ? object[key] : missing;
  }

  // Properties are applied in file order, which ordered_json keeps, so Items can stand before the
  // ItemIndex that picks from it.
  void Properties(TComponent& component, const json& object, const std::string& pointer) {
    if (!object.contains("properties")) return;
    const json& properties = object["properties"];
    if (!properties.is_object()) c_.Fail(pointer + "/properties", "properties must be an object");
    for (const auto& [name, value] : properties.items()) {
      const std::string at = pointer + "/properties/" + name;
      if (name == "PopupMenu" || name == "Icons") {
        // Names a component that may come later in the file.
        deferred_.emplace_back(at, [this, &component, property = name, other = value, at] {
          BindReference(component, property, other, at);
        });
      } else {
        ApplyProperty(c_, component, name, value, at);
      }
    }
  }

  // Runs once all components are read. An unknown name, a component of another class and a
  // property set on something other than a tray icon each end as a null pointer, so one test
  // covers them.
  void BindReference(TComponent& component, const std::string& name, const json& value,
                     const std::string& at) {
    TComponent* other = c_.form.FindComponent(c_.Text(value, at));
    auto* tray = dynamic_cast<TTrayIcon*>(&component);
    if (name == "PopupMenu") {
      auto* menu = dynamic_cast<TPopupMenu*>(other);
      if (!menu || !tray) c_.Fail(at, "PopupMenu must name a TPopupMenu of the form, on a tray icon");
      tray->SetPopupMenu(menu);
    } else {
      auto* list = dynamic_cast<TImageList*>(other);
      if (!list || !tray) c_.Fail(at, "Icons must name a TImageList of the form, on a tray icon");
      tray->SetIcons(list);
    }
  }

  void Children(const json& object, const std::string& pointer, TWinControl* parent) {
    if (!object.contains("components")) return;
    const json& list = object["components"];
    if (!list.is_array()) c_.Fail(pointer + "/components", "components must be a list");
    for (size_t i = 0; i < list.size(); ++i)
      Component(list[i], pointer + "/components/" + std::to_string(i), parent);
  }

  // Makes one component and all below it. The font is copied before the properties are applied, so
  // a Font that gives only a Style keeps the form's font name and height. The owner is the form
  // however deep the nesting; the visual parent is set separately.
  void Component(const json& object, const std::string& pointer, TWinControl* parent) {
    if (!object.is_object()) c_.Fail(pointer, "a component must be an object");
    const std::string className = base::WideToUtf8(c_.Text(Member(object, "class"), pointer + "/class"));
    const auto factory = Factories().find(className);
    if (factory == Factories().end()) c_.Fail(pointer + "/class", "unknown component class " + className);
    TComponent* component = factory->second(&c_.form);
    component->SetLoading();
    // Noted before the steps below can fault, so that the destructor still ends the loading of
    // this component.
    loading_.push_back(component);
    if (object.contains("name")) {
      const std::wstring name = c_.Text(object["name"], pointer + "/name");
      // References are looked up by name alone, so a name may be used once. The check precedes
      // SetName, or the component could find itself.
      if (c_.form.FindComponent(name)) {
        c_.Fail(pointer + "/name", "a component named " + base::WideToUtf8(name) + " exists already");
      }
      component->SetName(name);
    }
    auto* control = dynamic_cast<TControl*>(component);
    if (control) {
      if (auto* std = dynamic_cast<TStdControl*>(control)) std->Font()->Assign(*c_.form.Font());
      if (auto* label = dynamic_cast<TLabel*>(control)) label->Font()->Assign(*c_.form.Font());
      if (auto* list = dynamic_cast<TListBox*>(control)) list->Font()->Assign(*c_.form.Font());
      control->SetParent(parent);
    }
    Properties(*component, object, pointer);
    // For a component that is no control the cast stays null, so only window controls take
    // children.
    if (auto* container = dynamic_cast<TWinControl*>(control)) Children(object, pointer, container);
    if (auto* notebook = dynamic_cast<TNotebook*>(component)) Pages(*notebook, object, pointer);
    if (auto* menu = dynamic_cast<TPopupMenu*>(component)) MenuItems(*menu->Items(), object, pointer);
    Events(*component, object, pointer);
  }

  void Pages(TNotebook& notebook, const json& object, const std::string& pointer) {
    if (!object.contains("pages")) return;
    const json& pages = object["pages"];
    for (size_t i = 0; i < pages.size(); ++i) {
      const std::string at = pointer + "/pages/" + std::to_string(i);
      TPage* page = notebook.AddPage(c_.Text(Member(pages[i], "caption"), at + "/caption"));
      Children(pages[i], at, page);
    }
    // A PageIndex/ActivePage property given before the pages existed.
    if (object.contains("properties")) {
      const json& properties = object["properties"];
      // Applied again now that there are pages to choose from. ActivePage comes second and so has
      // the last word when both are given.
      for (const char* key : {"PageIndex", "ActivePage"}) {
        if (properties.contains(key))
          ApplyProperty(c_, notebook, key, properties[key], pointer + "/properties/" + key);
      }
    }
  }

  // Calls itself for submenus: an item may hold `items` of its own and is then the parent of the
  // next level.
  void MenuItems(TMenuItem& parent, const json& object, const std::string& pointer) {
    if (!object.contains("items")) return;
    const json& items = object["items"];
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string at = pointer + "/items/" + std::to_string(i);
      auto* item = new TMenuItem(&c_.form);
      if (items[i].contains("name")) item->SetName(c_.Text(items[i]["name"], at + "/name"));
      parent.Add(item);
      Properties(*item, items[i], at);
      MenuItems(*item, items[i], at);
      Events(*item, items[i], at);
    }
  }

  // `Event` is the type of the event field and picks the alternative that the THandler variant
  // must hold. A handler registered under the right name but with another signature is refused
  // here.
  template <class Event>
  void Bind(Event& event, const std::wstring& handlerName, const std::string& at) {
    const THandler* handler = c_.form.FindHandler(handlerName);
    if (!handler) c_.Fail(at, "the form has no handler " + base::WideToUtf8(handlerName));
    const Event* typed = std::get_if<Event>(handler);
    if (!typed) c_.Fail(at, "handler " + base::WideToUtf8(handlerName) + " does not fit this event");
    event = *typed;
  }

  // An event name that BindEvent does not know comes back as false and is reported here; a missing
  // or unfitting handler throws from Bind itself.
  void Events(TComponent& component, const json& object, const std::string& pointer) {
    if (!object.contains("events")) return;
    for (const auto& [event, value] : object["events"].items()) {
      const std::string at = pointer + "/events/" + event;
      const std::wstring name = c_.Text(value, at);
      if (!BindEvent(component, event, name, at)) {
        c_.Fail(at, std::string(base::WideToUtf8(component.ClassName())) + " has no event " + event);
      }
    }
  }

  bool BindEvent(TComponent& component, const std::string& event, const std::wstring& name,
                 const std::string& at);

  FormLoadContext& c_;
  std::vector<std::pair<std::string, std::function<void()>>> deferred_;
  std::vector<TComponent*> loading_;
};

// Tries the classes the component may be and returns false when none has the event. Bind returns
// nothing, so `return Bind(...), true` binds first and then answers true. The branches do not
// exclude each other: a form whose own events do not match goes on to those of a control, such as
// OnClick.
bool Loader::BindEvent(TComponent& component, const std::string& event, const std::wstring& name,
                       const std::string& at) {
  if (auto* form = dynamic_cast<TForm*>(&component)) {
    // Holds pointers into this one form, so it is made anew for each call.
    const std::map<std::string, TNotifyEvent*> notify = {{"OnCreate", &form->OnCreate},
                                                         {"OnShow", &form->OnShow},
                                                         {"OnHide", &form->OnHide},
                                                         {"OnActivate", &form->OnActivate},
                                                         {"OnDestroy", &form->OnDestroy}};
    if (notify.contains(event)) return Bind(*notify.at(event), name, at), true;
    if (event == "OnClose") return Bind(form->OnClose, name, at), true;
  }
  if (auto* control = dynamic_cast<TControl*>(&component)) {
    if (event == "OnClick") return Bind(control->OnClick, name, at), true;
    if (event == "OnDblClick") return Bind(control->OnDblClick, name, at), true;
    if (event == "OnMouseDown") return Bind(control->OnMouseDown, name, at), true;
    if (event == "OnMouseUp") return Bind(control->OnMouseUp, name, at), true;
    if (event == "OnMouseMove") return Bind(control->OnMouseMove, name, at), true;
  }
  if (event == "OnChange") {
    if (auto* combo = dynamic_cast<TComboBox*>(&component)) return Bind(combo->OnChange, name, at), true;
    if (auto* track = dynamic_cast<TTrackBar*>(&component)) return Bind(track->OnChange, name, at), true;
  }
  if (auto* notebook = dynamic_cast<TNotebook*>(&component); notebook && event == "OnPageChanged") {
    return Bind(notebook->OnPageChanged, name, at), true;
  }
  if (auto* timer = dynamic_cast<TTimer*>(&component); timer && event == "OnTimer") {
    return Bind(timer->OnTimer, name, at), true;
  }
  if (auto* item = dynamic_cast<TMenuItem*>(&component); item && event == "OnClick") {
    return Bind(item->OnClick, name, at), true;
  }
  if (auto* menu = dynamic_cast<TPopupMenu*>(&component); menu && event == "OnPopup") {
    return Bind(menu->OnPopup, name, at), true;
  }
  if (auto* tray = dynamic_cast<TTrayIcon*>(&component)) {
    if (event == "OnRestore") return Bind(tray->OnRestore, name, at), true;
    if (event == "OnDblClick") return Bind(tray->OnDblClick, name, at), true;
  }
  return false;
}

int LineOfOffset(std::string_view text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

}  // namespace

void LoadFormText(TForm& form, std::string_view text, const std::string& fileName,
                  const std::filesystem::path& pictureFolder) {
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& error) {
    // The library puts its own error code and position before the first colon. Both are cut, since
    // the file and line go in front here.
    const std::string what = error.what();
    throw EFormError(base::Utf8ToWide(fileName + ":" + std::to_string(LineOfOffset(text, error.byte)) + ": " +
                                      what.substr(what.find(':') + 2)));
  } catch (const json::out_of_range& error) {
    // A number too large for a double: the message quotes it, which finds its line.
    const std::string what = error.what();
    // A message quoting '1e999' yields 1e999, and the first place where that stands in the text
    // gives the line.
    const size_t quote = what.find('\'');
    const std::string number =
        quote == std::string::npos ? "" : what.substr(quote + 1, what.rfind('\'') - quote - 1);
    const size_t offset = number.empty() ? 0 : text.find(number);
    throw EFormError(base::Utf8ToWide(fileName + ":" + std::to_string(LineOfOffset(text, offset)) + ": " +
                                      what.substr(what.find(' ') + 1)));
  }
  // Must outlive the Loader, a temporary that refers to it until the end of the next statement.
  FormLoadContext context(form, fileName, pictureFolder, text);
  Loader(context).Form(root);
}

// The iterators and the recorder share this one `line`, so an event reads the count the parser has
// reached.
int LineOfPointer(std::string_view text, const std::string& pointer) {
  int line = 1;
  LineRecorder recorder(&line);
  json::sax_parse(LineCountingIterator{text.data(), &line},
                  LineCountingIterator{text.data() + text.size(), &line}, &recorder);
  const auto it = recorder.lines.find(pointer);
  return it == recorder.lines.end() ? 1 : it->second;
}

// `bytes` owns the text through the whole load; the view and the context only point into it. A
// file that cannot be read faults without a line number.
void LoadForm(TForm& form, const std::filesystem::path& file) {
  const std::optional<std::vector<uint8_t>> bytes = ReadHostFile(file);
  if (!bytes) throw EFormError(base::Utf8ToWide(file.string() + ": cannot open the form file"));
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  LoadFormText(form, text, file.string(), file.parent_path());
}

}  // namespace ui
