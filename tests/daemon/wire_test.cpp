// The protocol's serializer: values come back as written, and every read past
// the end fails without reading beyond the payload.
#include <gtest/gtest.h>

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

}  // namespace
