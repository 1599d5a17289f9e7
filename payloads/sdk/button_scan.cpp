// DLLKV_ScanButton_ById: the library's own thread asks the device for its
// button reports and hands each one to the caller's callback.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "payloads/sdk/device_call.h"

using devicewire::VendorCommand;
using devicewire::VendorStatus;
using dllkv::DeviceLink;

namespace {

// How long the thread rests when the device has no report (or is away).
// The chip queues its reports, so a longer rest delays a press but never
// loses one; 25 ms is well below what a hand on the button notices, and each
// poll is a round trip to the device, which an idle panel pays for.
constexpr std::chrono::milliseconds kScanInterval{100};

class ButtonScanner {
 public:
  // Stops the thread before the library's code goes away.
  ~ButtonScanner() { Stop(); }

  int Start(WORD vendorId, WORD productId, DllkvButtonCallback callback) {
    {
      std::lock_guard lock(dllkv::LinkMutex());
      const int opened = link_->Open(vendorId, productId);
      if (opened != DLLKV_OK) return opened;
    }
    std::lock_guard lock(mutex_);
    callback_ = callback;
    if (!thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    return DLLKV_OK;
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      std::array<uint8_t, DLLKV_BUTTON_REPORT_LENGTH> report{};
      VendorStatus status = VendorStatus::Done;
      int result;
      WORD vendorId, productId;
      {
        std::lock_guard lock(dllkv::LinkMutex());
        result = link_->Exchange(VendorCommand::ButtonReport, {}, report, &status);
        vendorId = link_->VendorId();
        productId = link_->ProductId();
      }
      DllkvButtonCallback callback;
      {
        std::unique_lock lock(mutex_);
        if (stopping_) return;
        callback = callback_;
        if (result != DLLKV_OK) {
          wake_.wait_for(lock, kScanInterval, [this] { return stopping_; });
          continue;
        }
      }
      callback(vendorId, productId, report.data());
    }
  }

  // Never closed: see ActiveDevice.
  DeviceLink* link_ = new DeviceLink;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  DllkvButtonCallback callback_ = nullptr;
  std::thread thread_;
};

ButtonScanner& Scanner() {
  static ButtonScanner scanner;
  return scanner;
}

}  // namespace

extern "C" int DLLKV_ScanButton_ById(WORD vendorId, WORD productId, DllkvButtonCallback callback, int on,
                                     int id) {
  if (id != 0 || (on != 0 && on != 1) || (on && !callback)) return DLLKV_ERROR_INVALID_PARAMETER;
  if (!on) {
    Scanner().Stop();
    return DLLKV_OK;
  }
  return Scanner().Start(vendorId, productId, callback);
}
