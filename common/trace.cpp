#include "common/trace.h"

#include <cstdarg>

#include "base/trace_lines.h"
#include "base/wide_format.h"
#include "platform/debug_output.h"

void TraceEntry(const wchar_t* name) { OutputDebugStringW(base::EntryLine(name).c_str()); }

void TraceProgramEntry(const wchar_t* program, const wchar_t* method) {
  OutputDebugStringW(base::ProgramEntryLine(program, method).c_str());
}

void TraceStep(const wchar_t* text) { OutputDebugStringW(base::StepLine(text).c_str()); }

void TraceInfo(const wchar_t* text) { OutputDebugStringW(base::InfoLine(text).c_str()); }

void TraceFailure(const wchar_t* text) { OutputDebugStringW(base::FailureLine(text).c_str()); }

void Trace(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring line = base::FormatWideV(base::kTraceBufferChars, format, args);
  va_end(args);
  OutputDebugStringW(line.c_str());
}

void TraceText(const wchar_t* text) { OutputDebugStringW(text); }
