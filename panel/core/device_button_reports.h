// The device's button reports. The SDK's button scan calls OnHidButtonData
// on the library's own thread; it hands each report to the GUI thread
// (TApplication::Post, so in the order they came), where the panel's
// ButtonReports acts on it: it arms the ENC button and passes each report
// that differs from the one before to the ENC feature.
#pragma once

#include <string>

#include "panel/core/device_host.h"

namespace panel {

// The callback registered with DLLKV_ScanButton_ById. Any thread; returns 0.
int OnHidButtonData(WORD vendorId, WORD productId, BYTE* report);

class ButtonReports {
 public:
  // The reports go to this object from now on; `encGpio` is [DefaultSet]
  // EncGpio. Constructed and destroyed on the GUI thread.
  ButtonReports(DeviceHost& host, int encGpio);
  // Stops the scan it started, so no report arrives for a window that is
  // gone; reports still on their way are dropped.
  ~ButtonReports();
  ButtonReports(const ButtonReports&) = delete;
  ButtonReports& operator=(const ButtonReports&) = delete;

  // Registers OnHidButtonData with the SDK's scan of that device: the SDK's result.
  int StartScan(WORD vendorId, WORD productId);
  // Set by every report while EncGpio is not 0; cleared when the device goes.
  bool EncButtonArmed() const { return armed_; }
  void Disarm() { armed_ = false; }

  // The GUI thread's part of OnHidButtonData.
  void HandleReport(const ButtonReport& report);

 private:
  // Ends the scan's thread; nothing if none was started.
  void StopScan();

  DeviceHost& host_;
  int encGpio_;
  bool armed_ = false;
  bool scanning_ = false;
  WORD scanVendorId_ = 0;
  WORD scanProductId_ = 0;
  std::wstring lastText_;  // the last report's "Raw Data = …" text
};

}  // namespace panel
