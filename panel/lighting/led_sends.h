// The lighting's SDK calls on the headset's LED 1. Each returns the SDK's
// answer (0 success); the ...WithRetry forms make a refused call once more
// after 10 ms and ignore that answer. The SDK serialises its own calls, so
// the GUI thread and the effect thread call these without a lock.
#pragma once

namespace panel {

int SendLedMode(int mode, int speed);
int SendLedPaletteColour(int slot, int rgb);  // slot 1 to 7
int SendLedSingleColour(int mode, int rgb);
int SendLedPaletteSize();

void SendLedModeWithRetry(int mode, int speed);
void SendLedPaletteColourWithRetry(int slot, int rgb);
void SendLedSingleColourWithRetry(int mode, int rgb);
void SendLedPaletteSizeWithRetry();

}  // namespace panel
