#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test {
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line; its standard output and error, and whether it
// ran at all.
std::optional<std::string> Output(const std::string& command, int* status = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int code = pclose(pipe);
  if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

// ImageMagick's inline crop of a file name.
std::string Crop(int x, int y, int width, int height) {
  return "[" + std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
         std::to_string(y) + "]";
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // Xvfb takes the first free display number and writes it to the pipe.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const int devnull = open("/dev/null", 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  char c;
  while (pid_ > 0 && poll(&readable, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool XvfbDisplay::Grab(const std::filesystem::path& png) const {
  int status = -1;
  return !name_.empty() &&
         Output("import -display " + name_ + " -window root " + Quoted(png.string()), &status) && status == 0;
}

std::optional<Rgb> PixelOf(const std::filesystem::path& png, int x, int y) {
  const auto out = Output("convert " + Quoted(png.string() + Crop(x, y, 1, 1)) +
                          " -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:-");
  Rgb pixel;
  if (!out || std::sscanf(out->c_str(), "%d %d %d", &pixel.r, &pixel.g, &pixel.b) != 3) return std::nullopt;
  return pixel;
}

std::optional<long> DifferingPixels(const std::filesystem::path& png, int x, int y, int width, int height,
                                    const std::filesystem::path& other, int fuzzPercent) {
  int status = -1;
  // compare prints the count (absolute error) and exits 0 (alike) or 1 (different).
  const auto out =
      Output("compare -metric AE -fuzz " + std::to_string(fuzzPercent) + "% " +
                 Quoted(png.string() + Crop(x, y, width, height)) + " " + Quoted(other.string()) + " null:",
             &status);
  if (!out || (status != 0 && status != 1)) return std::nullopt;
  char* end = nullptr;
  const double count = std::strtod(out->c_str(), &end);
  if (end == out->c_str()) return std::nullopt;
  return static_cast<long>(count);
}

std::optional<long> PixelsOfColour(const std::filesystem::path& png, int x, int y, int width, int height,
                                   Rgb colour, int fuzzPercent) {
  const std::string rgb = "'rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                          std::to_string(colour.b) + ")'";
  // The colour's pixels white, all others black: the mean counts them.
  const auto out = Output("convert " + Quoted(png.string() + Crop(x, y, width, height)) + " -fuzz " +
                          std::to_string(fuzzPercent) + "% -fill black +opaque " + rgb +
                          " -fill white -opaque " + rgb + " -format '%[fx:int(mean*w*h+.5)]' info:-");
  long count = 0;
  if (!out || std::sscanf(out->c_str(), "%ld", &count) != 1) return std::nullopt;
  return count;
}

}  // namespace test
