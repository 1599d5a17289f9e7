/*
 * Swaps ten lighting entries of the SDK's function table for stubs that append a line to one list
 * and then call the entry they displaced. The list and its mutex are shared by all logs, so a new
 * log first clears the list, and readers get a copy made under the lock. Each stub forwards to the
 * pointer it found at installation, so the table must be bound by then.
 */
#include "tests/panel/lighting_call_log.h"

#include <mutex>
#include <thread>

#include "panel/core/device_sdk.h"

namespace test {
namespace {

std::mutex logMutex;
std::vector<LightingCall> calls;

void Record(const char* name, std::initializer_list<int> arguments) {
  std::string text = name;
  for (int argument : arguments) text += " " + std::to_string(argument);
  std::lock_guard lock(logMutex);
  // The time is taken under the lock, so times never run backwards along the list.
  calls.push_back({text, std::chrono::steady_clock::now()});
}

// One recording entry per table field: it logs, then calls the library's own.
template <auto Field, class Function>
struct Recorder;

// Each field gets its own real and name, even where two fields share a signature.
template <auto Field, class... Arguments>
struct Recorder<Field, int (*)(Arguments...)> {
  static inline int (*real)(Arguments...) = nullptr;
  static inline const char* name = nullptr;
  static int Call(Arguments... arguments) {
    Record(name, {static_cast<int>(arguments)...});
    return real(arguments...);
  }
  // Saves the displaced entry before the table points at Call. Logs must not overlap: a second
  // Install would save Call itself as real, and the next call would recurse without end.
  static void Install(const char* entryName) {
    real = panel::DeviceSdk().*Field;
    name = entryName;
    panel::DeviceSdk().*Field = &Call;
  }
  static void Remove() { panel::DeviceSdk().*Field = real; }
};

#define KV_LIGHTING_ENTRIES(X)         \
  X(SetRGB_Step)                       \
  X(SetRGB_Color)                      \
  X(SetRGB_SingleColor)                \
  X(SetRGB_Brightness)                 \
  X(SetRGB_Mode)                       \
  X(UsbHidSlave_SetRGB_Step_Ex)        \
  X(UsbHidSlave_SetRGB_Color_Ex)       \
  X(UsbHidSlave_SetRGB_SingleColor_Ex) \
  X(UsbHidSlave_SetRGB_Brightness_Ex)  \
  X(UsbHidSlave_SetRGB_Mode_Ex)

#define KV_RECORDER(name) \
  Recorder<&panel::DeviceSdkTable::fnDLLKV_##name, decltype(panel::DeviceSdkTable::fnDLLKV_##name)>

}  // namespace

LightingCallLog::LightingCallLog() {
  Clear();
#define KV_INSTALL(name) KV_RECORDER(name)::Install(#name);
  KV_LIGHTING_ENTRIES(KV_INSTALL)
#undef KV_INSTALL
}

LightingCallLog::~LightingCallLog() {
#define KV_REMOVE(name) KV_RECORDER(name)::Remove();
  KV_LIGHTING_ENTRIES(KV_REMOVE)
#undef KV_REMOVE
}

std::vector<LightingCall> LightingCallLog::Calls() const {
  std::lock_guard lock(logMutex);
  return calls;
}

std::vector<std::string> LightingCallLog::Texts() const {
  std::vector<std::string> texts;
  for (const LightingCall& call : Calls()) texts.push_back(call.text);
  return texts;
}

void LightingCallLog::Clear() {
  std::lock_guard lock(logMutex);
  calls.clear();
}

bool LightingCallLog::WaitForCount(size_t count, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (Calls().size() < count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace test
