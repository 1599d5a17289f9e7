#pragma once

#include "machine/daemon/state.h"

namespace kvdaemon {

// Serves one connected client until it goes away; closes `socket`.
void ServeClient(State& state, int socket);

}  // namespace kvdaemon
