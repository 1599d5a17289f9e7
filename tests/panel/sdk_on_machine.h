// The real SDK library loaded for the test's machine: a fresh copy in
// C:\KVN\ of that machine, since a loaded library keeps the machine it
// first met.
#pragma once

#include "tests/support/test_machine.h"

namespace test {

// Copies the library and the package's AudioConfig.cfg into C:\KVN\ and
// loads the library; the result of panel::LoadDeviceSdk (0 loaded).
int LoadSdkOnMachine(const TestMachine& machine);

}  // namespace test
