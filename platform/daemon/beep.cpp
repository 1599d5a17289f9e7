// kernel32!Beep: since Windows 7 a tone on the default sound device, which
// here is the machine's wave-out.
#include <string>

#include "platform/audio.h"
#include "platform/last_error.h"
#include "platform/sync.h"

BOOL Beep(DWORD frequency, DWORD duration) {
  if (frequency < 37 || frequency > 32767) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  constexpr DWORD kRate = 8000;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate, 1, 8, 0};
  // Eight samples per millisecond, so 250 ms gives 2000 bytes.
  std::string samples(static_cast<size_t>(kRate) * duration / 1000, '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    // At 1000 Hz this is i / 4, so four samples high and four low: a period of 8 at 8000 Hz. The
    // levels lie 64 either side of 0x80, the midpoint of unsigned 8-bit sound.
    const bool high = (i * frequency * 2 / kRate) % 2 == 0;  // half periods
    samples[i] = static_cast<char>(high ? 0xC0 : 0x40);
  }
  const HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT waveOut = nullptr;
  if (waveOutOpen(&waveOut, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) !=
      MMSYSERR_NOERROR) {
    CloseHandle(done);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  WAVEHDR header{};
  header.lpData = samples.data();
  header.dwBufferLength = static_cast<DWORD>(samples.size());
  waveOutPrepareHeader(waveOut, &header, sizeof(header));
  // The open message sets the event too, so WHDR_DONE decides when to stop waiting. The stream
  // reads samples and header until then.
  waveOutWrite(waveOut, &header, sizeof(header));
  while (!(header.dwFlags & WHDR_DONE)) WaitForSingleObject(done, 100);
  waveOutUnprepareHeader(waveOut, &header, sizeof(header));
  waveOutClose(waveOut);
  // Closed last, because waveOutClose still signals the event.
  CloseHandle(done);
  return TRUE;
}
