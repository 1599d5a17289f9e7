// How the main window shows whether a device is active: the skin entries of
// the device-in and device-out indicators (a Down picture is the lit one)
// and the [Main] language text of DeviceActiveLabel.
#pragma once

namespace panel {

struct DeviceStateDisplay {
  const wchar_t* deviceInEntry;   // the picture of DeviceInImage
  const wchar_t* deviceOutEntry;  // the picture of DeviceOutImage
  const wchar_t* labelText;       // the caption of DeviceActiveLabel
};

constexpr DeviceStateDisplay DeviceStateShown(bool active) {
  return active ? DeviceStateDisplay{L"DeviceActiveDownImage", L"DeviceUnActiveUpImage", L"LabelActive"}
                : DeviceStateDisplay{L"DeviceActiveUpImage", L"DeviceUnActiveDownImage", L"LabelUnactive"};
}

}  // namespace panel
