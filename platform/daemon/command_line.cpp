// Windows command lines: splitting as CommandLineToArgvW does, quoting so
// that splitting gives the arguments back, and the process's own line.
#include <fstream>
#include <iterator>
#include <mutex>

#include "base/text.h"
#include "platform/process.h"
#include "platform/processes.h"

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> args;
  if (line.empty()) return args;
  size_t i = 0;
  // The program name: quotes only group, backslashes are plain characters.
  std::wstring program;
  if (line[0] == L'"') {
    for (i = 1; i < line.size() && line[i] != L'"'; ++i) program += line[i];
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsBlank(line[i]); ++i) program += line[i];
  }
  args.push_back(program);
  while (i < line.size() && IsBlank(line[i])) ++i;

  std::wstring current;
  bool inArgument = false;
  int quotes = 0;      // 1 inside quotes
  size_t slashes = 0;  // backslashes just seen
  while (i < line.size()) {
    const wchar_t c = line[i];
    if (IsBlank(c) && quotes == 0) {
      args.push_back(current);
      current.clear();
      inArgument = false;
      slashes = 0;
      while (i < line.size() && IsBlank(line[i])) ++i;
      continue;
    }
    inArgument = true;
    if (c == L'\\') {
      current += c;
      ++slashes;
      ++i;
      continue;
    }
    if (c != L'"') {
      current += c;
      slashes = 0;
      ++i;
      continue;
    }
    // 2n backslashes and a quote: n backslashes, the quote toggles;
    // 2n+1 backslashes and a quote: n backslashes and a literal quote.
    current.erase(current.size() - (slashes + 1) / 2);
    if (slashes % 2 == 1) {
      current += L'"';
    } else {
      ++quotes;
    }
    slashes = 0;
    ++i;
    // A run of quotes: every third one is literal, as CommandLineToArgvW counts.
    for (; i < line.size() && line[i] == L'"'; ++i) {
      if (++quotes == 3) {
        current += L'"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  if (inArgument) args.push_back(current);
  return args;
}

std::wstring QuoteArgument(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring quoted = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    quoted += c;
    slashes = 0;
  }
  quoted.append(slashes * 2, L'\\');  // they now stand before the closing quote
  return quoted + L"\"";
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& args) {
  if (args.empty()) return {};
  // The program name cannot escape quotes; it is only ever grouped.
  std::wstring line = args[0].find_first_of(L" \t") == std::wstring::npos ? args[0] : L"\"" + args[0] + L"\"";
  for (size_t i = 1; i < args.size(); ++i) line += L" " + QuoteArgument(args[i]);
  return line;
}

}  // namespace platform

LPWSTR GetCommandLineW() {
  static std::once_flag once;
  static std::wstring line;
  std::call_once(once, [] {
    if (const char* given = std::getenv("KV_COMMAND_LINE"); given && *given) {
      line = base::Utf8ToWide(given);
      return;
    }
    // Started from the host: the image path and our own arguments.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::wstring> args{platform::ProcessImagePath()};
    size_t start = all.find('\0');
    while (start != std::string::npos && start + 1 < all.size()) {
      const size_t end = all.find('\0', start + 1);
      args.push_back(base::Utf8ToWide(all.substr(start + 1, end - start - 1)));
      start = end;
    }
    line = platform::JoinCommandLine(args);
  });
  return line.data();
}
