#include "tests/e2e/installed_panel.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

constexpr char kInstallFolderName[] = "KVN 72xx Audio";

bool PanelWindowListed(const PackagedMachine& pc) {
  return pc.Kv({"windows"}).out.find("TAudioMainForm") != std::string::npos;
}

}  // namespace

InstalledPanel::InstalledPanel(const platform::MachineSpec& spec)
    : pc_(spec),
      folder_(std::string(spec.is64Bit ? "C:\\Program Files (x86)\\" : "C:\\Program Files\\") +
              kInstallFolderName + "\\") {
  pc_.InstallAndRestart();
}

fs::path InstalledPanel::HostFolder() const {
  return pc_.DriveC() / (pc_.Is64Bit() ? "Program Files (x86)" : "Program Files") / kInstallFolderName;
}

std::string InstalledPanel::UserConfig() const {
  const std::string profile = pc_.Is64Bit() || fs::exists(pc_.DriveC() / "Users")
                                  ? "C:\\Users\\User\\AppData\\Roaming\\"
                                  : "C:\\Documents and Settings\\User\\Application Data\\";
  return profile + kInstallFolderName + "\\AudioConfig.cfg";
}

std::string InstalledPanel::Ui(const std::vector<std::string>& args) const {
  std::vector<std::string> command = {"ui", "kvpanel"};
  command.insert(command.end(), args.begin(), args.end());
  const test::ToolResult result = pc_.Kv(command);
  EXPECT_EQ(result.exitCode, 0) << args.front() << ": " << result.err;
  return result.out;
}

std::string InstalledPanel::State(const std::string& name) const { return Ui({"state", name}); }

void InstalledPanel::ChooseMenu(const std::string& item) const { Ui({"menu", item}); }

std::string InstalledPanel::IniGet(const std::string& file, const std::string& section,
                                   const std::string& key) const {
  const test::ToolResult result = pc_.Kv({"ini", "get", file, section, key});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string value = result.out;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

void InstalledPanel::IniSet(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& value) const {
  const test::ToolResult result = pc_.Kv({"ini", "set", file, section, key, value});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

void InstalledPanel::Restart() {
  ChooseMenu("CloseMenu");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PanelWindowListed(pc_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(PanelWindowListed(pc_)) << "the panel did not end from its Close menu";
  pc_.Start(folder_ + "kvpanel.exe");
  ASSERT_EQ(pc_.Wait(), 0) << "the relay through the service";
  ASSERT_TRUE(pc_.WaitForState("AudioMainForm", "windowstate=wsNormal")) << pc_.Kv({"windows"}).out;
}

std::string Field(const std::string& state, const std::string& key) {
  const std::string mark = " " + key + "=";
  size_t at = state.find(mark);
  if (at == std::string::npos) return "";
  at += mark.size();
  if (state[at] == '"') return state.substr(at + 1, state.find('"', at + 1) - at - 1);
  if (state[at] == '[') return state.substr(at, state.find(']', at) - at + 1);
  return state.substr(at, state.find_first_of(" \n", at) - at);
}

int IntField(const std::string& state, const std::string& key) {
  const std::string value = Field(state, key);
  EXPECT_FALSE(value.empty()) << key << " in " << state;
  return value.empty() ? -1 : std::stoi(value);
}

std::vector<std::string> Items(const std::string& value) {
  std::vector<std::string> items;
  std::stringstream in(value);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  if (!value.empty() && value.back() == ',') items.emplace_back();
  return items;
}

std::string JoinItems(const std::vector<std::string>& items) {
  std::string value;
  for (size_t i = 0; i < items.size(); ++i) value += (i ? "," : "") + items[i];
  return value;
}

}  // namespace e2e
