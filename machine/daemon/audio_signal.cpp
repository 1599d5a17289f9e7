#include "machine/daemon/audio_signal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace kvdaemon {
namespace {

constexpr double kToneAmplitude = 0.5;

std::filesystem::path SignalFile(const std::string& machineRoot) {
  return std::filesystem::path(machineRoot) / "devices" / "mic-signal";
}

// A WAV file's first channel as samples in -1..1.
struct Recording {
  uint32_t samplesPerSec = 0;
  std::vector<float> samples;
};

uint32_t Little(const std::string& data, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  return value;
}

std::shared_ptr<Recording> ParseWav(const std::string& data, std::string* error) {
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) {
    *error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  for (size_t at = 12; at + 8 <= data.size();) {
    const std::string id = data.substr(at, 4);
    const uint32_t size = Little(data, at + 4, 4);
    const size_t body = at + 8;
    if (size > data.size() - body) break;
    if (id == "fmt " && size >= 16) {
      format = Little(data, body, 2);
      channels = Little(data, body + 2, 2);
      rate = Little(data, body + 4, 4);
      bits = Little(data, body + 14, 2);
    } else if (id == "data") {
      if (format != 1 || (bits != 8 && bits != 16) || channels == 0 || rate == 0) {
        *error = "only PCM WAV files of 8 or 16 bits are supported";
        return nullptr;
      }
      auto recording = std::make_shared<Recording>();
      recording->samplesPerSec = rate;
      const size_t frame = channels * bits / 8;
      for (size_t offset = body; offset + frame <= body + size; offset += frame) {
        recording->samples.push_back(bits == 8 ? (static_cast<int>(Little(data, offset, 1)) - 128) / 128.0f
                                               : static_cast<int16_t>(Little(data, offset, 2)) / 32768.0f);
      }
      if (recording->samples.empty()) {
        *error = "the WAV file holds no samples";
        return nullptr;
      }
      return recording;
    }
    at = body + size + (size & 1);
  }
  *error = "the WAV file has no fmt and data chunks";
  return nullptr;
}

// Parsed files, again when a file changes.
std::shared_ptr<Recording> LoadWav(const std::string& path, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::pair<int64_t, std::shared_ptr<Recording>>> cache;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    *error = "cannot read " + path;
    return nullptr;
  }
  const int64_t stamp =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + info.st_size;
  std::lock_guard lock(mutex);
  if (auto entry = cache.find(path); entry != cache.end() && entry->second.first == stamp)
    return entry->second.second;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (!file) {
    *error = "cannot read " + path;
    return nullptr;
  }
  auto recording = ParseWav(bytes.str(), error);
  if (recording) cache[path] = {stamp, recording};
  return recording;
}

double Noise(int64_t index) {
  uint64_t z = static_cast<uint64_t>(index) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

}  // namespace

MicSignal ReadMicSignal(const std::string& machineRoot) {
  std::ifstream file(SignalFile(machineRoot));
  std::string kind;
  MicSignal signal;
  if (!(file >> kind)) return signal;
  if (kind == "tone" && (file >> signal.hz)) {
    signal.kind = MicSignal::Kind::Tone;
  } else if (kind == "noise") {
    signal.kind = MicSignal::Kind::Noise;
  } else if (kind == "file" && std::getline(file >> std::ws, signal.path)) {
    signal.kind = MicSignal::Kind::File;
  }
  return signal;
}

bool WriteMicSignal(const std::string& machineRoot, const MicSignal& signal, std::string* error) {
  std::string line;
  switch (signal.kind) {
    case MicSignal::Kind::Silence:
      line = "silence";
      break;
    case MicSignal::Kind::Tone:
      if (signal.hz < 1 || signal.hz > 20000) {
        *error = "a tone must be 1 to 20000 Hz";
        return false;
      }
      line = "tone " + std::to_string(signal.hz);
      break;
    case MicSignal::Kind::Noise:
      line = "noise";
      break;
    case MicSignal::Kind::File:
      if (!LoadWav(signal.path, error)) return false;
      line = "file " + signal.path;
      break;
  }
  const auto target = SignalFile(machineRoot);
  const auto temporary = target.string() + ".tmp";
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << line << "\n";
    if (!file.flush()) {
      *error = "cannot write " + temporary;
      return false;
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) *error = "cannot write " + target.string() + ": " + ec.message();
  return !ec;
}

std::string RenderCapture(const MicSignal& signal, const CaptureFormat& format, int64_t first, uint32_t count,
                          double gain) {
  std::shared_ptr<Recording> recording;
  std::string ignored;
  if (signal.kind == MicSignal::Kind::File) recording = LoadWav(signal.path, &ignored);
  const double pi = std::acos(-1.0);
  std::string out;
  out.reserve(static_cast<size_t>(count) * format.channels * format.bitsPerSample / 8);
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t n = first + i;
    double x = 0;
    if (gain > 0) {
      switch (signal.kind) {
        case MicSignal::Kind::Silence:
          break;
        case MicSignal::Kind::Tone:
          x = kToneAmplitude * std::sin(2 * pi * signal.hz * static_cast<double>(n) / format.samplesPerSec);
          break;
        case MicSignal::Kind::Noise:
          x = Noise(n);
          break;
        case MicSignal::Kind::File:
          if (recording) {
            const auto source = static_cast<uint64_t>(n) * recording->samplesPerSec / format.samplesPerSec;
            x = recording->samples[source % recording->samples.size()];
          }
          break;
      }
      x = std::clamp(x * gain, -1.0, 1.0);
    }
    for (uint32_t channel = 0; channel < format.channels; ++channel) {
      if (format.bitsPerSample == 8) {
        out.push_back(static_cast<char>(128 + std::lround(x * 127)));
      } else {
        const auto value = static_cast<int16_t>(std::lround(x * 32767));
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
      }
    }
  }
  return out;
}

}  // namespace kvdaemon
