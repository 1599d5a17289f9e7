// The exports this library carries only so that callers binding all of them
// find them: none works on this device, each says so.
#include "payloads/sdk/dllkv_sdk.h"

// Their parameters are declared for the callers and read by nobody here.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#define DLLKV_NOT_SUPPORTED(name, parameters) \
  extern "C" int name parameters { return DLLKV_ERROR_NOT_SUPPORTED; }
#define DLLKV_DEVICE_FUNCTION(name, parameters)
DLLKV_EXPORTS(DLLKV_NOT_SUPPORTED, DLLKV_DEVICE_FUNCTION)
