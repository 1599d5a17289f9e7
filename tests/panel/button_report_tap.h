// Every button report the SDK's scan thread hands to the panel, recorded in
// the order the library delivered them before the panel's callback gets
// each one: what the GUI thread must then see, each once and in that order.
#pragma once

#include <cstddef>
#include <vector>

#include "panel/core/device_host.h"

namespace test {

class ButtonReportTap {
 public:
  // Puts the recording scan entry into the bound SDK table.
  ButtonReportTap();
  // Puts the library's own entry back.
  ~ButtonReportTap();
  ButtonReportTap(const ButtonReportTap&) = delete;
  ButtonReportTap& operator=(const ButtonReportTap&) = delete;

  std::vector<panel::ButtonReport> Delivered() const;
  size_t DeliveredCount() const;
};

}  // namespace test
