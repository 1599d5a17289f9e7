// The protocol's serializer: values come back as written, and every read past
// the end fails without reading beyond the payload. Looking for a frame
// before reading it takes nothing from the socket.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/daemon/protocol.h"

namespace {

using platform::daemon::Reader;
using platform::daemon::Writer;

TEST(WireTest, ValuesRoundTripLittleEndian) {
  Writer writer;
  writer.U16(0x0102).U32(0xA0B0C0D0).I64(-2).String("Grüße").Bytes(std::string("\0\xFF", 2));
  EXPECT_EQ(writer.Data().substr(0, 6), std::string("\x02\x01\xD0\xC0\xB0\xA0", 6));
  Reader reader(writer.Data());
  EXPECT_EQ(reader.U16(), 0x0102);
  EXPECT_EQ(reader.U32(), 0xA0B0C0D0u);
  EXPECT_EQ(reader.I64(), -2);
  EXPECT_EQ(reader.String(), "Grüße");
  EXPECT_EQ(reader.Bytes(), std::string("\0\xFF", 2));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(WireTest, ReadsPastTheEndFailAndStayFailed) {
  Writer writer;
  writer.U32(7).U32(1000).U16(1);  // a string whose length runs past the end
  Reader reader(writer.Data());
  EXPECT_EQ(reader.U32(), 7u);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(reader.String(), "");
  EXPECT_FALSE(reader.Ok());
  EXPECT_EQ(reader.U16(), 0);  // even though two bytes remain
  EXPECT_FALSE(reader.AtEnd());

  Reader empty("");
  EXPECT_EQ(empty.I64(), 0);
  EXPECT_FALSE(empty.Ok());
  const std::string threeBytes("\x01\x00\x00", 3);
  Reader leftover(threeBytes);
  EXPECT_EQ(leftover.U16(), 1);
  EXPECT_TRUE(leftover.Ok());
  EXPECT_FALSE(leftover.AtEnd());
}

class WireFramesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
  void TearDown() override {
    for (const int end : ends_)
      if (end >= 0) close(end);
  }
  int ends_[2] = {-1, -1};
};

TEST_F(WireFramesTest, LookingForAFrameLeavesItAndItsDescriptorsToTheRead) {
  const int passed = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(passed, 0);
  ASSERT_TRUE(platform::daemon::SendFrame(ends_[0], "request", &passed, 1));
  close(passed);
  platform::daemon::SpinUntilReadable(ends_[1], std::chrono::seconds(5));
  platform::daemon::SpinUntilReadable(ends_[1], std::chrono::seconds(5));
  std::string frame;
  int fds[3];
  int fdCount = 0;
  ASSERT_TRUE(platform::daemon::ReceiveFrame(ends_[1], &frame, fds, &fdCount));
  EXPECT_EQ(frame, "request");
  ASSERT_EQ(fdCount, 1);
  EXPECT_GE(fcntl(fds[0], F_GETFD), 0);
  close(fds[0]);
}

// Neither a gone peer nor a long look may hold the reader: a look at a
// closed connection ends at once, one at a quiet connection after its time.
TEST_F(WireFramesTest, LookingEndsWhenThePeerHasGoneOrTheTimeIsUp) {
  platform::daemon::SpinUntilReadable(ends_[1], std::chrono::microseconds(200));
  close(ends_[0]);
  ends_[0] = -1;
  const auto start = std::chrono::steady_clock::now();
  platform::daemon::SpinUntilReadable(ends_[1], std::chrono::seconds(30));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  std::string frame;
  EXPECT_FALSE(platform::daemon::ReceiveFrame(ends_[1], &frame));
}

}  // namespace
