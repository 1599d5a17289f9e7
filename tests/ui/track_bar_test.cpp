// A track bar follows the mouse through its form as a person moves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/automation.h"
#include "ui/forms.h"
#include "ui/std_controls.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

// A 150-pixel bar from 0 to 20 at 10, page 5: the thumb's centre travels
// 124 pixels, 6.2 for each step, and sits 75 pixels along the bar.
struct TrackBarForm : uitest::AppFixture {
  TForm* form = app.CreateForm<TForm>();
  TTrackBar* track = new TTrackBar(form);
  std::vector<int> changes;  // the position at each OnChange
  int downs = 0;

  explicit TrackBarForm(TTrackBarOrientation orientation = TTrackBarOrientation::trHorizontal) {
    form->SetBounds(0, 0, 300, 300);
    track->SetParent(form);
    track->SetOrientation(orientation);
    if (orientation == TTrackBarOrientation::trHorizontal)
      track->SetBounds(20, 40, 150, 30);
    else
      track->SetBounds(20, 40, 30, 150);
    track->SetRange(0, 20);
    track->SetPageSize(5);
    track->SetPosition(10);
    track->OnChange = [this](TObject*) { changes.push_back(track->Position()); };
    track->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    form->Show();
  }
};

struct TrackBarFixture : TrackBarForm, ::testing::Test {};

TEST_F(TrackBarFixture, ThumbSitsAtItsPositionAlongTheBar) {
  EXPECT_EQ(track->ThumbRect(), (TRect{70, 0, 81, 30}));
  const std::pair<int, int> places[] = {{13, 0}, {0, 0}, {75, 10}, {137, 20}, {149, 20}, {16, 0}, {17, 1}};
  for (const auto& [offset, position] : places) EXPECT_EQ(track->PositionAt(offset), position) << offset;
}

struct DragCase {
  const char* name;
  TTrackBarOrientation orientation;
  int dx, dy;
  int position;
};

TEST(TrackBarDragTest, TheThumbFollowsThePointerAlongTheBarAndStopsAtTheEnds) {
  const DragCase cases[] = {
      {"right along the bar", TTrackBarOrientation::trHorizontal, 31, 0, 15},
      {"past the right end", TTrackBarOrientation::trHorizontal, 500, 0, 20},
      {"past the left end", TTrackBarOrientation::trHorizontal, -200, 0, 0},
      {"across the bar: only the distance along it counts", TTrackBarOrientation::trHorizontal, 0, 60, 10},
      {"down a vertical bar, Min at the top", TTrackBarOrientation::trVertical, 0, 31, 15},
      {"along a vertical bar's width", TTrackBarOrientation::trVertical, 31, 0, 10},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    TrackBarForm f(c.orientation);
    automation::Drag(*f.track, c.dx, c.dy, 8);
    EXPECT_EQ(f.track->Position(), c.position);
    // OnChange once for each new place, in the order the pointer passed them.
    ASSERT_EQ(f.changes.empty(), c.position == 10);
    if (f.changes.empty()) continue;
    EXPECT_EQ(f.changes.back(), c.position);
    for (size_t i = 1; i < f.changes.size(); ++i)
      EXPECT_EQ(f.changes[i] > f.changes[i - 1], c.position > 10) << i;
    // Released, the bar no longer follows the pointer.
    automation::Move(*f.track, {0, 0});
    EXPECT_EQ(f.track->Position(), c.position);
  }
}

TEST_F(TrackBarFixture, APressBesideTheThumbPagesTowardsItAndDoesNotDrag) {
  automation::Press(*track, TPoint{140, 15});
  EXPECT_EQ(track->Position(), 15);
  automation::Move(*track, {20, 15});  // the button still down, but the thumb was not taken
  automation::Release(*track, TPoint{20, 15});
  EXPECT_EQ(track->Position(), 15);
  automation::Click(*track, TPoint{5, 15});
  EXPECT_EQ(track->Position(), 10);
  // The right button neither pages nor takes the thumb.
  automation::Press(*track, TPoint{75, 15}, TMouseButton::mbRight);
  automation::Move(*track, {140, 15});
  automation::Release(*track, TPoint{140, 15}, TMouseButton::mbRight);
  automation::Press(*track, TPoint{140, 15}, TMouseButton::mbRight);
  EXPECT_EQ(track->Position(), 10);
  EXPECT_EQ(changes, (std::vector<int>{15, 10}));
  EXPECT_EQ(downs, 4) << "OnMouseDown fires as for any control";
}

}  // namespace
