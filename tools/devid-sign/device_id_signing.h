// Signing hardware IDs for the device-ID groups: an entry is the ID, a comma
// and its code, the ID's bytes DES-encrypted with the built-in key
// (KV_DEVICE_ID_KEY) and written in Base64.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why `hardwareId` cannot be signed, or "" when it can: it must be 1 to 1015
// printable ASCII characters without a comma (verification splits at the
// first one) and without spaces at either end (verification trims them).
std::string HardwareIdProblem(std::string_view hardwareId);

// The entry "ID,code", checked by verifying it as the programs do. nullopt
// with `error` set when the ID is refused or DES is not available.
std::optional<std::string> SignHardwareId(std::string_view hardwareId, std::string* error);
