#include "common/resolution_folder.h"

std::wstring ResolutionFolder(int screenWidth, int screenHeight) {
  const long long pixels = static_cast<long long>(screenWidth) * screenHeight;
  if (pixels > 1920LL * 1080) return L"1920x1080\\";
  if (pixels > 1366LL * 768) return L"1366x768\\";
  if (pixels > 960LL * 540) return L"960x540\\";
  return L"";
}
