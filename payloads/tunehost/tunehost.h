// The background service program: registers itself as the auto-start service
// "Tunehost", and as that service runs the stored command lines the control
// application asks for with user-defined control codes.
#pragma once

namespace tunehost {

// Creates the service for this program's own image; a service already there
// counts as registered. 0 when registered, 1 when it cannot be.
int RegisterService();
// Hands the process to the service control manager until the service stops.
// 0 after a normal stop, 1 when not started by the manager.
int RunService();
// Adds KvFilt to the lower filters of every present supported device and
// restarts them. 0 the devices were visited, 1 no group or no device list.
int AttachFilterDriver();

}  // namespace tunehost
