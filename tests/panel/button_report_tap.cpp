/*
 * Replaces the scan entry in the bound SDK table with a wrapper that keeps the panel's callback
 * and gives the library a recording one instead. Reports arrive on the scan thread and are read
 * from the test's thread, so one mutex guards the record and the kept callback. That state is
 * file-wide: one tap at a time, built before the scan is started.
 */
#include "tests/panel/button_report_tap.h"

#include <algorithm>
#include <mutex>

#include "panel/core/device_sdk.h"

namespace test {
namespace {

std::mutex tapMutex;
std::vector<panel::ButtonReport> delivered;
DllkvButtonCallback panelCallback = nullptr;
int (*realScan)(WORD, WORD, DllkvButtonCallback, int, int) = nullptr;

// Runs on the library's scan thread.
int RecordingCallback(WORD vendorId, WORD productId, BYTE* report) {
  DllkvButtonCallback callback;
  {
    std::lock_guard lock(tapMutex);
    panel::ButtonReport bytes;
    std::copy(report, report + bytes.size(), bytes.begin());
    delivered.push_back(bytes);
    // Copied out so the panel's callback runs with the mutex released and cannot block readers of
    // the record.
    callback = panelCallback;
  }
  return callback ? callback(vendorId, productId, report) : 0;
}

int RecordingScan(WORD vendorId, WORD productId, DllkvButtonCallback callback, int on, int id) {
  // A call that stops the scan or has no callback passes through unchanged.
  if (on && callback) {
    std::lock_guard lock(tapMutex);
    panelCallback = callback;
    callback = &RecordingCallback;
  }
  return realScan(vendorId, productId, callback, on, id);
}

}  // namespace

ButtonReportTap::ButtonReportTap() {
  std::lock_guard lock(tapMutex);
  delivered.clear();
  realScan = panel::DeviceSdk().fnDLLKV_ScanButton_ById;
  panel::DeviceSdk().fnDLLKV_ScanButton_ById = &RecordingScan;
}

ButtonReportTap::~ButtonReportTap() { panel::DeviceSdk().fnDLLKV_ScanButton_ById = realScan; }

std::vector<panel::ButtonReport> ButtonReportTap::Delivered() const {
  std::lock_guard lock(tapMutex);
  return delivered;
}

size_t ButtonReportTap::DeliveredCount() const {
  std::lock_guard lock(tapMutex);
  return delivered.size();
}

}  // namespace test
