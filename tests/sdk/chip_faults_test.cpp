// The chip faults the panel's recovery paths need, seen through the SDK
// library: an on/off command acknowledged but not carried out, and a device
// that answers only after some attempts. Each fires as armed, then disarms.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sdk/sdk_fixture.h"

namespace {

using test::SdkTest;

struct IgnoredSwitch {
  const char* fault;
  std::function<int(const panel::DeviceSdkTable&, int)> set;
  std::function<int(const panel::DeviceSdkTable&, int*)> query;
};

TEST_F(SdkTest, AnIgnoredOnOffIsSeenByReadingTheStateBack) {
  const IgnoredSwitch cases[] = {
      {"eq-onoff", [](auto& s, int on) { return s.fnDLLKV_SetEQ_OnOff_ById(on, 0); },
       [](auto& s, int* on) { return s.fnDLLKV_IsEQ_Enable_ById(on, 0); }},
      {"3d-onoff", [](auto& s, int on) { return s.fnDLLKV_Set3D_OnOff_ById(on, 0); },
       [](auto& s, int* on) { return s.fnDLLKV_Is3D_Enable_ById(on, 0); }},
  };
  for (const IgnoredSwitch& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_EQ(c.set(sdk, 0), DLLKV_OK);
    ASSERT_EQ(ArmFault(std::string("ignore-sdk ") + c.fault), ERROR_SUCCESS);
    const std::string armed = std::string("fault ignore-sdk ") + c.fault + " armed";
    EXPECT_NE(DeviceDump().find(armed), std::string::npos) << DeviceDump();
    // The panel's way: switch, read back, and switch once more when it differs.
    EXPECT_EQ(c.set(sdk, 1), DLLKV_OK);
    int state = -1;
    ASSERT_EQ(c.query(sdk, &state), DLLKV_OK);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(DeviceDump().find(armed), std::string::npos) << "the fault fired but stayed armed";
    EXPECT_EQ(c.set(sdk, 1), DLLKV_OK);
    ASSERT_EQ(c.query(sdk, &state), DLLKV_OK);
    EXPECT_EQ(state, 1);
  }
}

TEST_F(SdkTest, AStartingDeviceAnswersAfterTheArmedAttempts) {
  ASSERT_EQ(ArmFault("answer-after 2"), ERROR_SUCCESS);
  EXPECT_NE(DumpLine("fault answer-after").find("2 busy answers left"), std::string::npos) << DeviceDump();
  // Each call is one attempt: the library does not retry a busy answer.
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_ERROR_REFUSED);
  BYTE valid = 0;
  EXPECT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x50, 0x8D, &valid, 1, 100, 0), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(DumpLine("fault answer-after"), "");
  EXPECT_EQ(sdk.fnDLLKV_Read_I2C_ById(0x50, 0x8D, &valid, 1, 100, 0), DLLKV_OK);
  EXPECT_EQ(valid, 0x01);
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_OK);
}

TEST_F(SdkTest, AnAnswerAfterArmedWhileUnpluggedCountsFromThePlugIn) {
  ASSERT_EQ(Unplug(test::kSerial), ERROR_SUCCESS);
  ASSERT_EQ(ArmFault("answer-after 1"), ERROR_SUCCESS);
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_ERROR_NO_DEVICE);
  ASSERT_EQ(Plug(test::kProductId, test::kSerial, 65), ERROR_SUCCESS);
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_SetActive_Device(test::kVendorId, test::kProductId), DLLKV_OK);
}

TEST_F(SdkTest, MalformedChipFaultsAreRefused) {
  for (const char* fault : {"ignore-sdk", "ignore-sdk v71-onoff", "answer-after", "answer-after x",
                            "answer-after -1", "answer-after 1 2"})
    EXPECT_EQ(ArmFault(fault), ERROR_INVALID_PARAMETER) << fault;
  EXPECT_EQ(DeviceDump().find("fault "), std::string::npos) << DeviceDump();
}

}  // namespace
