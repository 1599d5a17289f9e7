// The factory settings of noise cancellation, VoiceMagic and virtual 7.1,
// copied from the package configuration into the registry each time the
// wizard is shown (so even a cancelled setup leaves them written), where the
// control application reads them.
#pragma once

#include <string>

void WriteDefaultDeviceSettings(const std::wstring& configPath);
