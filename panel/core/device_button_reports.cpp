/*
 * Carries button reports from the SDK's callback to the panel object and filters out repeats
 * before the host sees them. The callback has no context argument, so it reaches the object
 * through a file-level pointer that the constructor sets and the destructor clears.
 */
#include "panel/core/device_button_reports.h"

#include <algorithm>

#include "base/wide_format.h"
#include "common/trace.h"
#include "panel/core/device_sdk.h"
#include "ui/application.h"

namespace panel {
namespace {

// Read and written on the GUI thread only; the scan's thread merely posts.
ButtonReports* receiver = nullptr;

constexpr size_t kReportTextChars = 256;

}  // namespace

int OnHidButtonData(WORD /*vendorId*/, WORD /*productId*/, BYTE* report) {
  // The posted call runs after this function has returned, so it takes its own copy of the bytes
  // instead of the SDK's pointer.
  ButtonReport bytes;
  std::copy(report, report + bytes.size(), bytes.begin());
  if (ui::TApplication* app = ui::TApplication::Current()) {
    app->Post([bytes] {
      if (receiver) receiver->HandleReport(bytes);
    });
  }
  return 0;
}

ButtonReports::ButtonReports(DeviceHost& host, int encGpio) : host_(host), encGpio_(encGpio) {
  receiver = this;
}

ButtonReports::~ButtonReports() {
  StopScan();
  // A newer object may have taken over the pointer, and its registration must survive.
  if (receiver == this) receiver = nullptr;
}

int ButtonReports::StartScan(WORD vendorId, WORD productId) {
  const int result = DeviceSdk().fnDLLKV_ScanButton_ById(vendorId, productId, &OnHidButtonData, 1, 0);
  if (result != 0) {
    Trace(L"***** fnDLLKV_ScanButton_ById, ret = %d *****\n", result);
    return result;
  }
  scanning_ = true;
  scanVendorId_ = vendorId;
  scanProductId_ = productId;
  return 0;
}

void ButtonReports::StopScan() {
  if (!scanning_) return;
  scanning_ = false;
  // Uses the IDs the scan was started with, since the active device's IDs may have changed in the
  // meantime.
  DeviceSdk().fnDLLKV_ScanButton_ById(scanVendorId_, scanProductId_, nullptr, 0, 0);
}

void ButtonReports::HandleReport(const ButtonReport& report) {
  // Stands before the repeat test, so even an unchanged report arms the button again after Disarm.
  if (encGpio_ != 0) armed_ = true;
  const std::wstring text = base::FormatWide(kReportTextChars, L"Raw Data = %.2X %.2X %.2X %.2X %.2X\n\n",
                                             report[0], report[1], report[2], report[3], report[4]);
  if (text != lastText_) {
    TraceText(L"Previous = ");
    TraceText(lastText_.c_str());
    TraceText(L"Current = ");
    TraceText(text.c_str());
    // Stored before sending, so a report whose handling fails is not tried again until a different
    // one has come between.
    lastText_ = text;
    const int result = host_.SendEncButton(report);
    if (result != 0 && result != -1) Trace(L"***** SendEncButton FAIL! ***** (ret = %d)\n", result);
  }
  ui::Application().ProcessMessages();
}

}  // namespace panel
