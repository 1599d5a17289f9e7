/*
 * Expands a wide printf format into a string cut to the size of a caller's buffer. FormatWideV
 * copies plain text and, at a percent sign, lets ParseDirective fill a Directive and
 * FormatConversion turn it into text. Both draw on one Arguments object, so star widths, star
 * precisions and values must be read in the order the format names them. Numbers are rendered by
 * snprintf from a rebuilt narrow format, while strings and characters are fetched and padded here.
 */
#include "base/wide_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "base/text.h"

namespace base {
namespace {

// Describes the argument in Windows terms: l gives Long32, which FormatInteger reads as an int
// even where the host's long has 64 bits.
enum class Size { Default, Char, Short, Long32, LongLong, Pointer, LongDouble };

// ParseDirective fills everything but keep, which FormatWideV sets beforehand. Each conversion
// needs a fresh one, because parsing only adds to flags.
struct Directive {
  bool leftAlign = false;
  std::string flags;  // the flags other than '-', passed on to the C library
  int width = 0;
  int precision = -1;  // none
  Size size = Size::Default;
  bool narrow = false;  // h on %s/%c
  bool wide = false;    // l or w on %s/%c/%S/%C
  wchar_t conversion = 0;
  size_t keep = SIZE_MAX;  // characters of output that can matter
};

// Owns a copy of the caller's va_list so that it can be read from helpers.
class Arguments {
 public:
  explicit Arguments(va_list args) { va_copy(list_, args); }
  ~Arguments() { va_end(list_); }
  // A copied va_list would be ended twice, so helpers take this object by reference, which also
  // lets them share one reading position.
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  // T must be the type after default promotion, so int for a char or short and double for a float.
  // A wrong type is undefined behaviour and can misplace the arguments after it.
  template <typename T>
  T Next() {
    return va_arg(list_, T);
  }

 private:
  va_list list_;
};

// Parses decimal digits, saturating at `cap`.
int ParseCount(const wchar_t*& p, int cap) {
  long long value = 0;
  while (*p >= L'0' && *p <= L'9') {
    // Capping at each digit keeps the product from overflowing, while the remaining digits are
    // still consumed. For a 256-character buffer the cap is 2 * 255 + 512 = 1022, so %99999d gets
    // width 1022.
    value = std::min<long long>(value * 10 + (*p - L'0'), cap);
    ++p;
  }
  return static_cast<int>(value);
}

// Stops at the format's NUL, which never matches a prefix character.
bool Starts(const wchar_t* p, std::wstring_view prefix) {
  for (wchar_t c : prefix) {
    if (*p++ != c) return false;
  }
  return true;
}

// Reads the part of a conversion after '%' up to and including the
// conversion character; false when the format ends first.
bool ParseDirective(const wchar_t*& p, Arguments& args, int cap, Directive* directive) {
  for (; *p && std::wstring_view(L"-+ #0").find(*p) != std::wstring_view::npos; ++p) {
    if (*p == L'-') {
      directive->leftAlign = true;
    } else {
      directive->flags += static_cast<char>(*p);
    }
  }
  if (*p == L'*') {
    ++p;
    const int width = args.Next<int>();
    if (width < 0) directive->leftAlign = true;
    // The absolute value is taken as long long, since that of INT_MIN does not fit an int.
    directive->width = static_cast<int>(std::min<long long>(std::llabs(width), cap));
  } else {
    directive->width = ParseCount(p, cap);
  }
  if (*p == L'.') {
    ++p;
    if (*p == L'*') {
      ++p;
      const int precision = args.Next<int>();
      // A negative star precision counts as none, whereas a bare "." reaches ParseCount and gives
      // 0.
      directive->precision = precision < 0 ? -1 : std::min(precision, cap);
    } else {
      directive->precision = ParseCount(p, cap);
    }
  }
  if (Starts(p, L"I64")) {
    directive->size = Size::LongLong;
    p += 3;
  } else if (Starts(p, L"I32")) {
    directive->size = Size::Long32;
    p += 3;
  } else if (Starts(p, L"ll")) {
    directive->size = Size::LongLong;
    p += 2;
  } else if (Starts(p, L"hh")) {
    directive->size = Size::Char;
    p += 2;
  } else if (*p == L'h') {
    directive->size = Size::Short;
    directive->narrow = true;
    ++p;
  } else if (*p == L'l' || *p == L'w') {
    directive->size = Size::Long32;
    directive->wide = true;
    ++p;
  } else if (*p == L'I' || *p == L'z' || *p == L't') {
    directive->size = Size::Pointer;
    ++p;
  } else if (*p == L'j') {
    directive->size = Size::LongLong;
    ++p;
  } else if (*p == L'L') {
    directive->size = Size::LongDouble;
    ++p;
  }
  // p stays on the NUL here, which ends the caller's loop too.
  if (!*p) return false;
  directive->conversion = *p++;
  return true;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// length must match T, since snprintf reads the value by it: "ll" for long long, "L" for long
// double, empty for double.
template <typename T>
std::string FormatNumber(const Directive& directive, const char* length, char conversion, T value) {
  std::string format = "%" + directive.flags + (directive.leftAlign ? "-" : "");
  // A width of 0 is left out, as a written 0 would be read as the zero flag. %-+8.3f is rebuilt as
  // "%+-8.3f".
  if (directive.width > 0) format += std::to_string(directive.width);
  if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
  format += length;
  format += conversion;
  // The first call only measures; the second writes into a string with one extra place for the
  // NUL, which is then dropped.
  const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
  // Zero is a valid length, as for %.0d of 0, and a negative one is an error; both give an empty
  // string.
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.resize(static_cast<size_t>(needed));
  return out;
}

std::wstring Pad(std::wstring text, const Directive& directive) {
  // This test also keeps the unsigned subtraction below from wrapping.
  if (text.size() >= static_cast<size_t>(directive.width)) return text;
  // Left alignment overrides the zero flag. The flag fills strings as well: %05s of "ab" gives
  // "000ab".
  const bool zeros = !directive.leftAlign && directive.flags.find('0') != std::string::npos;
  const std::wstring fill(directive.width - text.size(), zeros ? L'0' : L' ');
  return directive.leftAlign ? text + fill : fill + text;
}

std::wstring FormatInteger(const Directive& directive, Arguments& args) {
  const char conversion = static_cast<char>(directive.conversion == L'i' ? L'd' : directive.conversion);
  if (conversion == 'd') {
    long long value;
    switch (directive.size) {
      case Size::Char:
        // A char or short arrives as an int and is cut back to its size: %hhd of 300 prints 44.
        value = static_cast<signed char>(args.Next<int>());
        break;
      case Size::Short:
        value = static_cast<short>(args.Next<int>());
        break;
      case Size::LongLong:
        value = args.Next<long long>();
        break;
      case Size::Pointer:
        value = args.Next<intptr_t>();
        break;
      default:
        value = args.Next<int>();
        break;
    }
    return Widen(FormatNumber(directive, "ll", conversion, value));
  }
  unsigned long long value;
  switch (directive.size) {
    case Size::Char:
      value = static_cast<unsigned char>(args.Next<unsigned>());
      break;
    case Size::Short:
      value = static_cast<unsigned short>(args.Next<unsigned>());
      break;
    case Size::LongLong:
      value = args.Next<unsigned long long>();
      break;
    case Size::Pointer:
      value = args.Next<uintptr_t>();
      break;
    default:
      // Widening from an unsigned 32-bit value keeps %x of -1 at ffffffff instead of sixteen
      // digits.
      value = args.Next<unsigned>();
      break;
  }
  return Widen(FormatNumber(directive, "ll", conversion, value));
}

std::wstring FormatFloat(const Directive& directive, Arguments& args) {
  const char conversion = static_cast<char>(directive.conversion);
  if (directive.size == Size::LongDouble)
    return Widen(FormatNumber(directive, "L", conversion, args.Next<long double>()));
  // The l in %lf changes nothing, since float and double arguments both arrive as double.
  return Widen(FormatNumber(directive, "", conversion, args.Next<double>()));
}

std::wstring FormatString(const Directive& directive, Arguments& args, bool narrow) {
  // With a precision, no more than that many characters are read: the
  // argument need not end in a NUL.
  const size_t most = std::min(directive.precision >= 0 ? static_cast<size_t>(directive.precision) : SIZE_MAX,
                               directive.keep);
  std::wstring text;
  if (narrow) {
    const char* value = args.Next<const char*>();
    // AnsiToWide yields one character per byte, so the limit means the same for narrow and wide
    // text.
    text = value ? AnsiToWide(std::string_view(value, strnlen(value, most))) : L"(null)";
  } else {
    const wchar_t* value = args.Next<const wchar_t*>();
    text = value ? std::wstring(value, wcsnlen(value, most)) : L"(null)";
  }
  // Only "(null)" can still be too long here: %.3s of a null pointer gives "(nu".
  if (text.size() > most) text.resize(most);
  return Pad(std::move(text), directive);
}

// A zero argument puts a real NUL character into the result, where it counts towards the length.
std::wstring FormatChar(const Directive& directive, Arguments& args, bool narrow) {
  if (narrow) {
    const char value = static_cast<char>(args.Next<int>());
    return Pad(AnsiToWide(std::string_view(&value, 1)), directive);
  }
  return Pad(std::wstring(1, static_cast<wchar_t>(args.Next<wint_t>())), directive);
}

// The digits get a Directive of their own, zero-filled at two per byte, and the caller's width is
// applied around them. With 8-byte pointers %20p gives four spaces and sixteen digits.
std::wstring FormatPointer(const Directive& directive, Arguments& args) {
  Directive digits;
  digits.flags = "0";
  digits.width = 2 * sizeof(void*);
  const auto value = reinterpret_cast<uintptr_t>(args.Next<void*>());
  return Pad(Widen(FormatNumber(digits, "ll", 'X', static_cast<unsigned long long>(value))), directive);
}

// The text of one conversion; false for a conversion we do not format.
bool FormatConversion(const Directive& directive, Arguments& args, std::wstring* out) {
  switch (directive.conversion) {
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o':
      *out = FormatInteger(directive, args);
      return true;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
      *out = FormatFloat(directive, args);
      return true;
    case L's':
      *out = FormatString(directive, args, directive.narrow);
      return true;
    // %S and %C are narrow unless l or w is given; %s and %c are wide unless h is given.
    case L'S':
      *out = FormatString(directive, args, !directive.wide);
      return true;
    case L'c':
      *out = FormatChar(directive, args, directive.narrow);
      return true;
    case L'C':
      *out = FormatChar(directive, args, !directive.wide);
      return true;
    case L'p':
      *out = FormatPointer(directive, args);
      return true;
    default:
      // No value has been fetched at this point, so the next conversion still finds its own; only
      // a star width or precision has been used up.
      return false;
  }
}

}  // namespace

std::wstring FormatWideV(size_t bufferChars, const wchar_t* format, va_list list) {
  if (bufferChars == 0 || !format) return {};
  const size_t limit = bufferChars - 1;
  // Widths and precisions are capped so that a huge one cannot ask for more
  // memory than the result can hold. The cap leaves room for the longest
  // number (a %f of 1e308 has 309 digits before the point) past the kept
  // characters, so the kept part reads as without the cap.
  const int cap = static_cast<int>(std::min<size_t>(2 * std::min<size_t>(limit, INT_MAX / 4) + 512, INT_MAX));
  Arguments args(list);
  std::wstring out;
  const wchar_t* p = format;
  // Once the result is full the rest of the format is not parsed and its arguments are not read.
  while (*p && out.size() < limit) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    const wchar_t* start = p++;
    // Only an immediate second percent sign is an escape; %5% ends as an unknown conversion and is
    // copied whole.
    if (*p == L'%') {
      out += *p++;
      continue;
    }
    Directive directive;
    directive.keep = limit;
    std::wstring text;
    const bool complete = ParseDirective(p, args, cap, &directive);
    if (complete && FormatConversion(directive, args, &text)) {
      out += text;
    } else {
      // p stands just past what was parsed, so this copies exactly the consumed characters: %y
      // stays "%y".
      out.append(start, p);
    }
  }
  // The last piece may have overshot the limit, as the loop tests it only between pieces.
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::wstring FormatWide(size_t bufferChars, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring out = FormatWideV(bufferChars, format, args);
  va_end(args);
  return out;
}

}  // namespace base
