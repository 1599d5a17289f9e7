// The main window's page tabs: the tag a tab's picture and label share, the
// page it shows, the tab number its pictures are selected by, and what the
// microphone capture does when the page comes up.
#pragma once

#include <span>

namespace panel {

enum class CaptureOnPage {
  Stop,   // stop the microphone capture if it runs
  Start,  // the microphone page: start it
};

// What else a page needs when it comes up.
enum class PageRefresh { None, VoiceMagic, NoiseCancellation };

struct PageTab {
  int tag;
  int page;
  int tab;
  CaptureOnPage capture;
  PageRefresh refresh;
  // The LED page is a page of the window only when the skin says so.
  bool needsLedPageMode;
};

inline constexpr PageTab kPageTabs[] = {
    {23, 1, 1, CaptureOnPage::Stop, PageRefresh::None, false},
    {24, 5, 2, CaptureOnPage::Stop, PageRefresh::None, false},
    {25, 2, 3, CaptureOnPage::Stop, PageRefresh::None, false},
    {26, 3, 4, CaptureOnPage::Start, PageRefresh::None, false},
    {27, 4, 5, CaptureOnPage::Stop, PageRefresh::None, false},
    {226, 8, 204, CaptureOnPage::Stop, PageRefresh::VoiceMagic, false},
    {227, 7, 205, CaptureOnPage::Stop, PageRefresh::NoiseCancellation, false},
    {228, 6, 206, CaptureOnPage::Stop, PageRefresh::None, true},
};

// The tab of that tag; nullptr for a tag that is no page tab.
inline const PageTab* FindPageTab(int tag) {
  for (const PageTab& tab : kPageTabs)
    if (tab.tag == tag) return &tab;
  return nullptr;
}

// The page a tab number shows; 0 for a number no tab has.
inline int PageOfTab(int tabNumber) {
  for (const PageTab& tab : kPageTabs)
    if (tab.tab == tabNumber) return tab.page;
  return 0;
}

}  // namespace panel
