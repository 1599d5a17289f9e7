// The vendor SDK library's 249 exports in binding order, each with its
// parameter list. This list is the only place they are written: the
// declarations, the library's not-supported definitions and the control
// panel's binding table are all expanded from it.
//
// DLLKV_EXPORTS(X, D) calls D(name, parameters) for the functions that work
// against the device and X(name, parameters) for the others. Every function
// returns a 32-bit result (0 = the device accepted the operation). Where the
// vendor's documentation is silent, the parameters are our best reading of the
// function's name: a device index `id` (0 = the active device) ends every
// "_ById" function, `wait` is a time-out in milliseconds, "Get" functions
// answer through pointers.
#pragma once

// clang-format off
#define DLLKV_EXPORTS(X, D) \
  X(DLLKV_GetAP_VersionW, (LPWSTR version, int size)) \
  X(DLLKV_GetDLL_VersionW, (LPWSTR version, int size)) \
  X(DLLKV_CheckDriver, (void)) \
  X(DLLKV_CheckDriverEx, (WORD vendorId, WORD productId)) \
  X(DLLKV_Search_Present_Device, (WORD* vendorIds, WORD* productIds, int* count)) \
  D(DLLKV_SetActive_Device, (WORD vendorId, WORD productId)) \
  X(DLLKV_DumpDevices_Debug, (void)) \
  X(DLLKV_Uninstall_SDK, (void)) \
  X(DLLKV_Uninstall_SDK_Ex, (int flags)) \
  X(DLLKV_SetListen2Device, (int on)) \
  X(DLLKV_SetListen2DeviceEx, (int on, int id)) \
  X(DLLKV_SetOnDeviceChangeCallback, (DllkvDeviceChangeCallback callback)) \
  D(DLLKV_AudioCommand, (BYTE* packet, DWORD* length)) \
  X(DLLKV_GetEncOnOff, (int* on)) \
  X(DLLKV_SetEncOnOff, (int on)) \
  X(DLLKV_GetEnc_Scalar, (float* scalar)) \
  X(DLLKV_SetEnc_Scalar, (float scalar)) \
  X(DLLKV_GetEnc_Level, (int* level)) \
  X(DLLKV_SetEnc_Level, (int level)) \
  X(DLLKV_IsSoundField_Enable, (int* on)) \
  X(DLLKV_SetSoundField_OnOff, (int on)) \
  X(DLLKV_SetSoundField, (int field)) \
  X(DLLKV_GetSoundField, (int* field)) \
  X(DLLKV_IsVirtual7ch1_Enable, (int* on)) \
  D(DLLKV_SetVirtual7ch1_OnOff, (int on)) \
  D(DLLKV_SetVirtual7ch1, (const DllkvVirtual7ch1Block* block)) \
  X(DLLKV_GetVirtual7ch1, (DllkvVirtual7ch1Block* block)) \
  X(DLLKV_SetVirtual7ch1_Parameters, (const BYTE* parameters, int length)) \
  X(DLLKV_GetVirtual7ch1_Parameters, (BYTE* parameters, int length)) \
  D(DLLKV_SetVirtual7ch1_Scalar, (float scalar)) \
  X(DLLKV_GetVirtual7ch1_Scalar, (float* scalar)) \
  X(DLLKV_IsEcho_Enable, (int* on)) \
  X(DLLKV_SetEcho_OnOff, (int on)) \
  X(DLLKV_SetEcho, (int level)) \
  X(DLLKV_GetEcho, (int* level)) \
  X(DLLKV_SetEcho_Parameters, (const BYTE* parameters, int length)) \
  X(DLLKV_GetEcho_Parameters, (BYTE* parameters, int length)) \
  X(DLLKV_IsEnc_Enable, (int* on)) \
  X(DLLKV_SetEnc_OnOff, (int on)) \
  X(DLLKV_SetEnc, (int level)) \
  X(DLLKV_GetEnc, (int* level)) \
  D(DLLKV_SetEnc_Parameters, (const BYTE* parameters)) \
  X(DLLKV_GetEnc_Parameters, (BYTE* parameters)) \
  X(DLLKV_IsDRC_Enable, (int* on)) \
  X(DLLKV_SetDRC_OnOff, (int on)) \
  X(DLLKV_SetDRC, (int level)) \
  X(DLLKV_GetDRC, (int* level)) \
  X(DLLKV_SetDRC_Parameters, (const BYTE* parameters, int length)) \
  X(DLLKV_GetDRC_Parameters, (BYTE* parameters, int length)) \
  X(DLLKV_IsNoiseClean_Enable, (int* on)) \
  X(DLLKV_SetNoiseClean_OnOff, (int on)) \
  X(DLLKV_SetNoiseClean, (int level)) \
  X(DLLKV_GetNoiseClean, (int* level)) \
  X(DLLKV_SetNoiseClean_Parameters, (const BYTE* parameters, int length)) \
  X(DLLKV_GetNoiseClean_Parameters, (BYTE* parameters, int length)) \
  X(DLLKV_SetEffect_Mode, (int mode)) \
  X(DLLKV_GetEffect_Mode, (int* mode)) \
  X(DLLKV_SetEffect_Mode_Dravnik, (int mode)) \
  X(DLLKV_SetMicMute, (int mute)) \
  X(DLLKV_GetMicMute, (int* mute)) \
  X(DLLKV_SetMicBoost, (int boost)) \
  X(DLLKV_GetMicBoost, (int* boost)) \
  X(DLLKV_SetMicVolume, (int volume)) \
  X(DLLKV_GetMicVolume, (int* volume)) \
  X(DLLKV_SpeakerVolumeKey, (int up)) \
  X(DLLKV_GetSpeakerMasterVolume, (int* volume)) \
  X(DLLKV_SetSpeakerMasterVolume, (int volume)) \
  X(DLLKV_GetSpeakerChannelVolume, (int channel, int* volume)) \
  X(DLLKV_SetSpeakerChannelVolume, (int channel, int volume)) \
  X(DLLKV_GetSpeakerMasterVolumeMute, (int* mute)) \
  X(DLLKV_SetSpeakerMasterVolumeMute, (int mute)) \
  X(DLLKV_UsbHidSlave_SetRegisterData_Ex, (WORD address, BYTE value, int wait)) \
  X(DLLKV_UsbHidSlave_GetRegisterData_Ex, (WORD address, BYTE* value, int wait)) \
  X(DLLKV_UsbHidSlave_WriteI2C_Ex, (BYTE address, BYTE reg, const BYTE* data, int length, int wait)) \
  X(DLLKV_UsbHidSlave_ReadI2C_Ex, (BYTE address, BYTE reg, BYTE* data, int length, int wait)) \
  D(DLLKV_UsbHidSlave_SetRGB_Color_Ex, (BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int wait)) \
  D(DLLKV_UsbHidSlave_SetRGB_Mode_Ex, (BYTE led, BYTE mode, BYTE speed, int wait)) \
  D(DLLKV_UsbHidSlave_SetRGB_Brightness_Ex, (BYTE led, BYTE level, int wait)) \
  D(DLLKV_UsbHidSlave_SetRGB_Step_Ex, (BYTE size, int wait)) \
  D(DLLKV_UsbHidSlave_SetRGB_SingleColor_Ex, (BYTE led, BYTE mode, BYTE red, BYTE green, BYTE blue, int wait)) \
  X(DLLKV_UsbHidSlave_StoreOrClearRGB_Color_Ex, (BYTE store, int wait)) \
  X(DLLKV_UsbHidSlave_GetDataFromMCU_Ex, (BYTE* data, int length, int wait)) \
  X(DLLKV_UsbHidSlave_SetDataToMCU_Ex, (const BYTE* data, int length, int wait)) \
  X(DLLKV_UsbHidSlave_GetFanSpeed_Ex, (int* speed, int wait)) \
  X(DLLKV_UsbHidSlave_GetFanVoltage_Ex, (int* voltage, int wait)) \
  X(DLLKV_UsbHidSlave_GetFanCurrent_Ex, (int* current, int wait)) \
  X(DLLKV_UsbHidSlave_SetFanOrMotor_Ex, (BYTE on, BYTE speed, int wait)) \
  X(DLLKV_UsbHidSlave_GetManufacturerID_Ex, (BYTE* id, int wait)) \
  X(DLLKV_UsbHidSlave_GetFirmwareVersion_Ex, (BYTE* version, int wait)) \
  X(DLLKV_GetInputReportLength, (int* length)) \
  X(DLLKV_GetOutputReportLength, (int* length)) \
  X(DLLKV_GetReportType, (int* type)) \
  X(DLLKV_SetOutputReport, (const BYTE* report, int length)) \
  X(DLLKV_GetInputReport, (BYTE* report, int length)) \
  X(DLLKV_ReadChipId, (BYTE* chipId)) \
  X(DLLKV_ReadEfuse, (BYTE address, BYTE* value)) \
  X(DLLKV_SetScanTime, (int milliseconds)) \
  X(DLLKV_ScanButton, (DllkvButtonCallback callback, int on, int reserved)) \
  X(DLLKV_SetGpioMode, (int pin, int mode)) \
  X(DLLKV_SetGpioModeEx, (int pin, int mode, int pull)) \
  X(DLLKV_SetGpio, (int pin, int level)) \
  X(DLLKV_GetGpio, (int pin, int* level)) \
  X(DLLKV_Write_Register, (WORD address, BYTE value)) \
  X(DLLKV_Read_Register, (WORD address, BYTE* value)) \
  X(DLLKV_Write_I2C, (BYTE address, BYTE reg, const BYTE* data, int length, int wait)) \
  X(DLLKV_Read_I2C, (BYTE address, BYTE reg, BYTE* data, int length, int wait)) \
  X(DLLKV_WriteI2C_ByMode, (int mode, BYTE address, WORD reg, const BYTE* data, int length, int wait)) \
  X(DLLKV_ReadI2C_ByMode, (int mode, BYTE address, WORD reg, BYTE* data, int length, int wait)) \
  X(DLLKV_Write_EEPROM, (WORD offset, const BYTE* data, int length)) \
  X(DLLKV_Read_EEPROM, (WORD offset, BYTE* data, int length)) \
  X(DLLKV_Config3D, (void)) \
  X(DLLKV_Reset3D, (void)) \
  X(DLLKV_Is3D_Enable, (int* on)) \
  X(DLLKV_Set3D_OnOff, (int on)) \
  X(DLLKV_Set3D, (const BYTE* parameters, int length)) \
  X(DLLKV_Get3D, (BYTE* parameters, int length)) \
  X(DLLKV_ConfigEQ, (void)) \
  X(DLLKV_IsEQ_Enable, (int* on)) \
  X(DLLKV_SetEQ_OnOff, (int on)) \
  X(DLLKV_SetEQ, (int band, WORD code)) \
  X(DLLKV_GetEQ, (int band, WORD* code)) \
  X(DLLKV_SetEQ_DB, (int band, float db)) \
  X(DLLKV_GetEQ_DB, (int band, float* db)) \
  X(DLLKV_GetEQ_GainValueByDB, (float db, WORD* code)) \
  X(DLLKV_GetEQ_GainValueByGainIndex, (int index, WORD* code)) \
  D(DLLKV_SetRGB_Color, (BYTE device, BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int wait)) \
  D(DLLKV_SetRGB_Mode, (BYTE device, BYTE led, BYTE mode, BYTE speed, int wait)) \
  D(DLLKV_SetRGB_Brightness, (BYTE device, BYTE led, BYTE level, int wait)) \
  D(DLLKV_SetRGB_Step, (BYTE device, BYTE size, int wait)) \
  D(DLLKV_SetRGB_SingleColor, (BYTE device, BYTE led, BYTE mode, BYTE red, BYTE green, BYTE blue, int wait)) \
  X(DLLKV_StoreOrClearRGB_Color, (BYTE device, BYTE store, int wait)) \
  X(DLLKV_GetDataFromMCU, (BYTE device, BYTE* data, int length, int wait)) \
  X(DLLKV_SetDataToMCU, (BYTE device, const BYTE* data, int length, int wait)) \
  X(DLLKV_SetFanOrMotor, (BYTE device, BYTE on, BYTE speed, int wait)) \
  X(DLLKV_GetManufacturerID, (BYTE device, BYTE* id, int wait)) \
  X(DLLKV_GetFirmwareVersion, (BYTE device, BYTE* version, int wait)) \
  X(DLLKV_GetRGB_Color, (BYTE device, BYTE led, BYTE slot, BYTE* red, BYTE* green, BYTE* blue, int wait)) \
  X(DLLKV_GetRGB_Mode, (BYTE device, BYTE led, BYTE* mode, BYTE* speed, int wait)) \
  X(DLLKV_GetRGB_Brightness, (BYTE device, BYTE led, BYTE* level, int wait)) \
  X(DLLKV_GetRGB_Step, (BYTE device, BYTE* size, int wait)) \
  X(DLLKV_GetRGB_SingleColor, (BYTE device, BYTE led, BYTE mode, BYTE* red, BYTE* green, BYTE* blue, int wait)) \
  X(DLLKV_ReadChipId_ById, (BYTE* chipId, int id)) \
  X(DLLKV_ReadEfuse_ById, (BYTE address, BYTE* value, int id)) \
  D(DLLKV_ScanButton_ById, (WORD vendorId, WORD productId, DllkvButtonCallback callback, int on, int id)) \
  X(DLLKV_SetGpioMode_ById, (int pin, int mode, int id)) \
  D(DLLKV_SetGpioModeEx_ById, (int pin, int mode, int id)) \
  X(DLLKV_GetGpioMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_GetGpioModeEx_ById, (int pin, int* mode, int id)) \
  X(DLLKV_SetGpio_ById, (int pin, int level, int id)) \
  X(DLLKV_SetGpioEx_ById, (int pin, int level, int id)) \
  X(DLLKV_GetGpio_ById, (int pin, int* level, int id)) \
  X(DLLKV_GetGpioEx_ById, (int pin, int* level, int id)) \
  D(DLLKV_Write_Register_ById, (WORD address, BYTE value, int id)) \
  D(DLLKV_Read_Register_ById, (WORD address, BYTE* value, int id)) \
  X(DLLKV_WaitI2CReady_ById, (int wait, int id)) \
  X(DLLKV_Write_I2C_ById, (BYTE address, BYTE reg, const BYTE* data, int length, int wait, int id)) \
  D(DLLKV_Read_I2C_ById, (BYTE address, BYTE reg, BYTE* data, int length, int wait, int id)) \
  X(DLLKV_WriteI2C_ByMode_ById, (int mode, BYTE address, WORD reg, const BYTE* data, int length, int wait, int id)) \
  X(DLLKV_ReadI2C_ByMode_ById, (int mode, BYTE address, WORD reg, BYTE* data, int length, int wait, int id)) \
  X(DLLKV_Write_EEPROM_ById, (WORD offset, const BYTE* data, int length, int id)) \
  X(DLLKV_Read_EEPROM_ById, (WORD offset, BYTE* data, int length, int id)) \
  D(DLLKV_Config3D_ById, (int id)) \
  X(DLLKV_Reset3D_ById, (int id)) \
  D(DLLKV_Is3D_Enable_ById, (int* on, int id)) \
  D(DLLKV_Set3D_OnOff_ById, (int on, int id)) \
  X(DLLKV_Set3D_ById, (const BYTE* parameters, int length, int id)) \
  X(DLLKV_Get3D_ById, (BYTE* parameters, int length, int id)) \
  D(DLLKV_ConfigEQ_ById, (int id)) \
  D(DLLKV_IsEQ_Enable_ById, (int* on, int id)) \
  D(DLLKV_SetEQ_OnOff_ById, (int on, int id)) \
  X(DLLKV_SetEQ_ById, (int band, WORD code, int id)) \
  X(DLLKV_GetEQ_ById, (int band, WORD* code, int id)) \
  X(DLLKV_SetEQ_DB_ById, (int band, float db, int id)) \
  X(DLLKV_GetEQ_DB_ById, (int band, float* db, int id)) \
  X(DLLKV_GetEQ_CurrentBank_ById, (int* bank, int id)) \
  D(DLLKV_SetRGB_Color_ById, (BYTE device, BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int wait, BYTE id)) \
  D(DLLKV_SetRGB_Mode_ById, (BYTE device, BYTE led, BYTE mode, BYTE speed, int wait, BYTE id)) \
  X(DLLKV_SetRGB_Brightness_ById, (BYTE device, BYTE led, BYTE level, int wait, BYTE id)) \
  D(DLLKV_SetRGB_Step_ById, (BYTE device, BYTE size, int wait, BYTE id)) \
  D(DLLKV_SetRGB_SingleColor_ById, (BYTE device, BYTE led, BYTE mode, BYTE red, BYTE green, BYTE blue, int wait, BYTE id)) \
  X(DLLKV_StoreOrClearRGB_Color_ById, (BYTE device, BYTE store, int wait, BYTE id)) \
  X(DLLKV_GetDataFromMCU_ById, (BYTE device, BYTE* data, int length, int wait, BYTE id)) \
  X(DLLKV_SetDataToMCU_ById, (BYTE device, const BYTE* data, int length, int wait, BYTE id)) \
  X(DLLKV_SetFanOrMotor_ById, (BYTE device, BYTE on, BYTE speed, int wait, BYTE id)) \
  X(DLLKV_GetManufacturerID_ById, (BYTE device, BYTE* value, int wait, BYTE id)) \
  X(DLLKV_GetFirmwareVersion_ById, (BYTE device, BYTE* version, int wait, BYTE id)) \
  X(DLLKV_GetRGB_Color_ById, (BYTE device, BYTE led, BYTE slot, BYTE* red, BYTE* green, BYTE* blue, int wait, BYTE id)) \
  X(DLLKV_GetRGB_Mode_ById, (BYTE device, BYTE led, BYTE* mode, BYTE* speed, int wait, BYTE id)) \
  X(DLLKV_GetRGB_Brightness_ById, (BYTE device, BYTE led, BYTE* level, int wait, BYTE id)) \
  X(DLLKV_GetRGB_Step_ById, (BYTE device, BYTE* size, int wait, BYTE id)) \
  X(DLLKV_GetRGB_SingleColor_ById, (BYTE device, BYTE led, BYTE mode, BYTE* red, BYTE* green, BYTE* blue, int wait, BYTE id)) \
  X(DLLKV_PWM_SetConfig_ById, (int pin, const BYTE* config, int length, int id)) \
  X(DLLKV_PWM_GetConfig_ById, (int pin, BYTE* config, int length, int id)) \
  X(DLLKV_PWM_SetSpeedUnit_ById, (int pin, int unit, int id)) \
  X(DLLKV_PWM_GetSpeedUnit_ById, (int pin, int* unit, int id)) \
  X(DLLKV_PWM_SetLED_ButtonMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetLED_ButtonMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_ButtonMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_ButtonMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_Duty_ById, (int pin, int duty, int id)) \
  X(DLLKV_PWM_GetBREATHING_Duty_ById, (int pin, int* duty, int id)) \
  X(DLLKV_PWM_SetBREATHING_Cycle_ById, (int pin, int cycle, int id)) \
  X(DLLKV_PWM_GetBREATHING_Cycle_ById, (int pin, int* cycle, int id)) \
  X(DLLKV_PWM_SetBREATHING_Speed_ById, (int pin, int speed, int id)) \
  X(DLLKV_PWM_GetBREATHING_Speed_ById, (int pin, int* speed, int id)) \
  X(DLLKV_PWM_SetBREATHING_PinOutActiveMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_PinOutActiveMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_DataMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_DataMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_OnActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_OnActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_OffActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_OffActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetBREATHING_ActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetBREATHING_ActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_ButtonMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_ButtonMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_Period_ById, (int pin, int period, int id)) \
  X(DLLKV_PWM_GetRGB_Period_ById, (int pin, int* period, int id)) \
  X(DLLKV_PWM_SetRGB_Brightness_ById, (int pin, int level, int id)) \
  X(DLLKV_PWM_GetRGB_Brightness_ById, (int pin, int* level, int id)) \
  X(DLLKV_PWM_SetRGB_Cycle_ById, (int pin, int cycle, int id)) \
  X(DLLKV_PWM_GetRGB_Cycle_ById, (int pin, int* cycle, int id)) \
  X(DLLKV_PWM_SetRGB_Speed_ById, (int pin, int speed, int id)) \
  X(DLLKV_PWM_GetRGB_Speed_ById, (int pin, int* speed, int id)) \
  X(DLLKV_PWM_SetRGB_PinOutActiveMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_PinOutActiveMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_DataMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_DataMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_OnActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_OnActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_OffActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_OffActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_ActionMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_ActionMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_OnColorMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_OnColorMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_OffColorMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_OffColorMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_ColorMode_ById, (int pin, int mode, int id)) \
  X(DLLKV_PWM_GetRGB_ColorMode_ById, (int pin, int* mode, int id)) \
  X(DLLKV_PWM_SetRGB_OnColorSelect_ById, (int pin, int color, int id)) \
  X(DLLKV_PWM_GetRGB_OnColorSelect_ById, (int pin, int* color, int id)) \
  X(DLLKV_PWM_SetRGB_OffColorSelect_ById, (int pin, int color, int id)) \
  X(DLLKV_PWM_GetRGB_OffColorSelect_ById, (int pin, int* color, int id)) \
  X(DLLKV_PWM_SetRGB_ColorSelect_ById, (int pin, int color, int id)) \
  X(DLLKV_PWM_GetRGB_ColorSelect_ById, (int pin, int* color, int id)) \
  X(DLLKV_PWM_SetRGB_Color_ById, (int pin, BYTE red, BYTE green, BYTE blue, int id)) \
  X(DLLKV_PWM_GetRGB_Color_ById, (int pin, BYTE* red, BYTE* green, BYTE* blue, int id))
// clang-format on
