// The audio endpoint interfaces of Windows Vista and later, shaped as COM:
// abstract classes with the Windows method names and HRESULTs, reference
// counted through AddRef/Release, reached by CoCreateInstance of
// CLSID_MMDeviceEnumerator and QueryInterface/Activate with the Windows IIDs.
//
// Each present capture device has one capture endpoint: id
// "{0.0.1.00000000}.{guid}", friendly name "Microphone (<description>)". Its
// volume (scalar 0..1, 101 steps), mute and automatic gain control are kept by
// the machine and survive restarts. Its topology has one connector, linked to
// the adapter's topology, whose sub-units are the volume, the mute and the
// automatic gain control, in that order; only the last one activates
// IAudioAutoGainControl. Calls on the interfaces of an endpoint whose device
// has gone return AUDCLNT_E_DEVICE_INVALIDATED.
#pragma once

#include "platform/guid.h"
#include "platform/win_types.h"

using LPCWSTR = const wchar_t*;
using LPUNKNOWN = struct IUnknown*;

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88890004);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;

constexpr DWORD DEVICE_STATE_ACTIVE = 0x1;
constexpr DWORD DEVICE_STATE_DISABLED = 0x2;
constexpr DWORD DEVICE_STATE_NOTPRESENT = 0x4;
constexpr DWORD DEVICE_STATE_UNPLUGGED = 0x8;
constexpr DWORD DEVICE_STATEMASK_ALL = 0xF;

enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2 };

struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;

constexpr unsigned short VT_EMPTY = 0;
constexpr unsigned short VT_LPWSTR = 31;

// Only the string form is used: a VT_LPWSTR value owns pwszVal until
// PropVariantClear.
struct PROPVARIANT {
  unsigned short vt;
  unsigned short wReserved1;
  unsigned short wReserved2;
  unsigned short wReserved3;
  union {
    LPWSTR pwszVal;
    ULONG ulVal;
  };
};
void PropVariantInit(PROPVARIANT* value);
HRESULT PropVariantClear(PROPVARIANT* value);

// Memory the interfaces hand out (ids, strings) is freed with this.
void CoTaskMemFree(LPVOID memory);

HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// Knows CLSID_MMDeviceEnumerator from Vista on; other classes, and machines
// older than Vista: REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId,
                         LPVOID* object);

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID CLSID_MMDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
inline constexpr GUID IID_IMMDeviceEnumerator = {
    0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
inline constexpr GUID IID_IMMDeviceCollection = {
    0x0BD7A1BE, 0x7A1A, 0x44DB, {0x83, 0x97, 0xCC, 0x53, 0x92, 0x38, 0x7B, 0x5E}};
inline constexpr GUID IID_IMMDevice = {
    0xD666063F, 0x1587, 0x4E43, {0x81, 0xF1, 0xB9, 0x48, 0xE8, 0x07, 0x36, 0x3F}};
inline constexpr GUID IID_IPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};
inline constexpr GUID IID_IAudioEndpointVolume = {
    0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};
inline constexpr GUID IID_IDeviceTopology = {
    0x2A07407E, 0x6497, 0x4A18, {0x97, 0x87, 0x32, 0xF7, 0x9B, 0xD0, 0xD9, 0x8F}};
inline constexpr GUID IID_IConnector = {
    0x9C2C4058, 0x23F5, 0x41DE, {0x87, 0x7A, 0xDF, 0x3A, 0xF2, 0x36, 0xA0, 0x9E}};
inline constexpr GUID IID_IPart = {
    0xAE2DE0E4, 0x5BCA, 0x4F2D, {0xAA, 0x46, 0x5D, 0x13, 0xF8, 0xFD, 0xB3, 0xA9}};
inline constexpr GUID IID_ISubunit = {
    0x82149A85, 0xDBA6, 0x4487, {0x86, 0xBB, 0xEA, 0x8F, 0x7F, 0xEF, 0xCC, 0x71}};
inline constexpr GUID IID_IAudioAutoGainControl = {
    0x85401FD4, 0x6DE4, 0x4B9D, {0x98, 0x69, 0x2D, 0x67, 0x53, 0xA8, 0x2F, 0x3C}};

// {a45c254e-df1c-4efd-8020-67d146a850e0}, 14 and 2
inline constexpr PROPERTYKEY PKEY_Device_FriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
inline constexpr PROPERTYKEY PKEY_Device_DeviceDesc = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 2};
// {026e516e-b814-414b-83cd-856d6fef4822}, 2: the capture device's description
inline constexpr PROPERTYKEY PKEY_DeviceInterface_FriendlyName = {
    {0x026E516E, 0xB814, 0x414B, {0x83, 0xCD, 0x85, 0x6D, 0x6F, 0xEF, 0x48, 0x22}}, 2};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID interfaceId, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

struct IPropertyStore : IUnknown {
  virtual HRESULT GetCount(DWORD* count) = 0;
  virtual HRESULT GetAt(DWORD index, PROPERTYKEY* key) = 0;
  // A key the store does not hold gives S_OK with vt VT_EMPTY.
  virtual HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* value) = 0;
};

struct IMMDevice : IUnknown {
  // IAudioEndpointVolume or IDeviceTopology.
  virtual HRESULT Activate(REFIID interfaceId, DWORD context, PROPVARIANT* parameters, void** object) = 0;
  // STGM_READ only; writing: E_ACCESSDENIED.
  virtual HRESULT OpenPropertyStore(DWORD access, IPropertyStore** store) = 0;
  // The endpoint id, freed with CoTaskMemFree.
  virtual HRESULT GetId(LPWSTR* id) = 0;
  virtual HRESULT GetState(DWORD* state) = 0;
};

struct IMMDeviceCollection : IUnknown {
  virtual HRESULT GetCount(UINT* count) = 0;
  virtual HRESULT Item(UINT index, IMMDevice** device) = 0;
};

struct IMMDeviceEnumerator : IUnknown {
  // Only present capture endpoints are listed (a mask without
  // DEVICE_STATE_ACTIVE lists none): the machine has no render endpoints, and
  // of an unplugged microphone it keeps only the levels.
  virtual HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask, IMMDeviceCollection** devices) = 0;
  // The microphone that arrived last; E_NOTFOUND without one.
  virtual HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) = 0;
  virtual HRESULT GetDevice(LPCWSTR id, IMMDevice** device) = 0;
};

struct IAudioEndpointVolume : IUnknown {
  virtual HRESULT GetChannelCount(UINT* count) = 0;
  virtual HRESULT SetMasterVolumeLevelScalar(float level, LPCGUID context) = 0;
  virtual HRESULT GetMasterVolumeLevelScalar(float* level) = 0;
  virtual HRESULT SetMute(BOOL mute, LPCGUID context) = 0;
  virtual HRESULT GetMute(BOOL* mute) = 0;
  // The step nearest the scalar, and the number of steps.
  virtual HRESULT GetVolumeStepInfo(UINT* step, UINT* stepCount) = 0;
  virtual HRESULT VolumeStepUp(LPCGUID context) = 0;
  virtual HRESULT VolumeStepDown(LPCGUID context) = 0;
};

struct IPart;
struct IConnector;
struct ISubunit;

struct IDeviceTopology : IUnknown {
  virtual HRESULT GetConnectorCount(UINT* count) = 0;
  virtual HRESULT GetConnector(UINT index, IConnector** connector) = 0;
  virtual HRESULT GetSubunitCount(UINT* count) = 0;
  virtual HRESULT GetSubunit(UINT index, ISubunit** subunit) = 0;
  // Freed with CoTaskMemFree.
  virtual HRESULT GetDeviceId(LPWSTR* id) = 0;
};

// Also answers QueryInterface for IPart.
struct IConnector : IUnknown {
  virtual HRESULT IsConnected(BOOL* connected) = 0;
  virtual HRESULT GetConnectedTo(IConnector** other) = 0;
  // The device id of the topology at the other end; freed with CoTaskMemFree.
  virtual HRESULT GetDeviceIdConnectedTo(LPWSTR* id) = 0;
};

// Answers QueryInterface for IPart.
struct ISubunit : IUnknown {};

struct IPart : IUnknown {
  // Freed with CoTaskMemFree.
  virtual HRESULT GetName(LPWSTR* name) = 0;
  virtual HRESULT GetTopologyObject(IDeviceTopology** topology) = 0;
  // E_NOINTERFACE when the part has no such control.
  virtual HRESULT Activate(DWORD context, REFIID interfaceId, void** object) = 0;
};

struct IAudioAutoGainControl : IUnknown {
  virtual HRESULT GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT SetEnabled(BOOL enabled, LPCGUID context) = 0;
};
