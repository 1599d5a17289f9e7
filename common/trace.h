// The package's debug trace lines. Each function makes exactly one
// OutputDebugStringW call; formatted lines are cut to 255 characters.
//   TraceEntry(L"TMainForm::Install")     ==> TMainForm::Install
//   TraceStep(L"Install STEP1")           ===== Install STEP1 =====
//   TraceInfo(L"The OS is 32-Bit")        ##### The OS is 32-Bit #####
//   TraceFailure(L"Create Directory FAIL!")  ***** Create Directory FAIL! *****
// Tracing is unconditional: no debug level switches it off.
#pragma once

void TraceEntry(const wchar_t* name);
void TraceProgramEntry(const wchar_t* program, const wchar_t* method);
void TraceStep(const wchar_t* text);
void TraceInfo(const wchar_t* text);
void TraceFailure(const wchar_t* text);
// Any line built from a printf-style format (Microsoft semantics: %s is wide).
void Trace(const wchar_t* format, ...);
// Text sent as it is, uncut: e.g. a long path traced in a call of its own.
void TraceText(const wchar_t* text);
