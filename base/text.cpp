/*
 * Converts between wide strings and UTF-8, UTF-16LE and Windows-1252 bytes, and compares names
 * without regard to case. Each conversion walks its input once and appends to a new string.
 * Malformed UTF-8 and characters a target encoding lacks are replaced rather than refused, and
 * only WideToAnsi can tell its caller so. CompareIgnoreCase runs two walkers side by side that
 * yield upcased UTF-16 units, so no folded copies are built. Nothing is kept between calls.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// The arguments must already be known as a high and a low surrogate, or the unsigned subtractions
// wrap. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Code points 0x80..0x9F of Windows-1252; the undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kAnsiHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Expects a code point up to U+10FFFF that is no surrogate; WideToUtf8 replaces the others first.
// The lead byte carries the top bits and each later byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Writing the low byte first by shifts gives little-endian output whatever the byte order of the
// host.
void AppendUtf16Unit(std::string& out, char32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>((unit >> 8) & 0xFF);
}

// Walks a wide string as the UTF-16 code units Windows would hold, upcasing
// each unit of the BMP.
class UpcasedUtf16Units {
 public:
  explicit UpcasedUtf16Units(std::wstring_view text) : text_(text) {}

  // False at the end.
  bool Next(char32_t* unit) {
    // This must come before the end test, or a last character past U+FFFF would lose its second
    // unit.
    if (pendingLow_) {
      *unit = pendingLow_;
      pendingLow_ = 0;
      return true;
    }
    if (index_ == text_.size()) return false;
    char32_t c = static_cast<char32_t>(text_[index_++]);
    if (c > kMaxCodePoint) c = kReplacement;
    if (c < 0x10000) {
      *unit = static_cast<char32_t>(UpcaseChar(static_cast<wchar_t>(c)));
      return true;
    }
    *unit = 0xD800 + ((c - 0x10000) >> 10);
    // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D now and DE00 on the next
    // call.
    pendingLow_ = 0xDC00 + ((c - 0x10000) & 0x3FF);
    return true;
  }

 private:
  // Only a view, so the caller's text must outlive the walker.
  std::wstring_view text_;
  size_t index_ = 0;
  // Zero means that no unit is waiting; a real low surrogate is at least 0xDC00.
  char32_t pendingLow_ = 0;
};

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    int need;
    char32_t c;
    // The allowed range of the first continuation byte rules out overlong
    // forms, surrogates and values past U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall through to the replacement below, as
    // do stray continuation bytes and F5 upwards.
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      c = lead & 0x0F;
      // E0 9F BF would decode to 0x7FF, which two bytes can hold; from A0 on the value is at least
      // 0x800.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      // F4 90 would already begin at 0x110000.
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    size_t next = i + 1;
    int have = 0;
    while (have < need && next < text.size()) {
      const uint8_t byte = static_cast<uint8_t>(text[next]);
      // The byte that does not fit is not consumed, so the outer loop tries it as a lead: E2 82 41
      // gives U+FFFD and then "A".
      if (byte < low || byte > high) break;
      c = (c << 6) | (byte & 0x3F);
      // The narrowed range holds for the first continuation byte alone.
      low = 0x80;
      high = 0xBF;
      ++have;
      ++next;
    }
    // A sequence cut off by the end of the text also arrives here with too few bytes. As next is
    // at least i + 1, the loop moves on in either case.
    out += static_cast<wchar_t>(have == need ? c : kReplacement);
    i = next;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
      // Advancing i consumes the low half, which would otherwise come round again as a lone
      // surrogate.
      c = CombineSurrogates(c, static_cast<char32_t>(text[++i]));
    } else if (IsSurrogate(c) || c > kMaxCodePoint) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
  const size_t units = bytes.size() / 2;
  auto unitAt = [&](size_t index) {
    // Without the uint8_t casts a byte from 0x80 up would be sign-extended where char is signed,
    // and would spoil the upper bits.
    return static_cast<char32_t>(static_cast<uint8_t>(bytes[2 * index]) |
                                 (static_cast<uint8_t>(bytes[2 * index + 1]) << 8));
  };
  std::wstring out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t c = unitAt(i);
    if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(unitAt(i + 1)))
      c = CombineSurrogates(c, unitAt(++i));
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::string WideToUtf16Le(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (wchar_t wc : text) {
    char32_t c = static_cast<char32_t>(wc);
    if (c > kMaxCodePoint) c = kReplacement;
    // A lone surrogate takes this branch too, so one kept by Utf16LeToWide is written back as the
    // same two bytes.
    if (c < 0x10000) {
      AppendUtf16Unit(out, c);
    } else {
      AppendUtf16Unit(out, 0xD800 + ((c - 0x10000) >> 10));
      AppendUtf16Unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::wstring AnsiToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char ch : text) {
    const uint8_t byte = static_cast<uint8_t>(ch);
    out += static_cast<wchar_t>(byte >= 0x80 && byte <= 0x9F ? kAnsiHighControls[byte - 0x80] : byte);
  }
  return out;
}

std::string WideToAnsi(std::wstring_view text, bool* lossy) {
  if (lossy) *lossy = false;
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    const char32_t c = static_cast<char32_t>(wc);
    int byte = -1;
    // 0x80 to 0x9F are left to the table: U+0081 is found there as itself, while U+0080 has no
    // entry and becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      byte = static_cast<int>(c);
    } else {
      for (size_t i = 0; i < kAnsiHighControls.size(); ++i) {
        if (kAnsiHighControls[i] == c) byte = static_cast<int>(0x80 + i);
      }
    }
    if (byte < 0) {
      byte = '?';
      if (lossy) *lossy = true;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c; }
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; }

std::wstring AsciiUpper(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = AsciiUpper(c);
  return out;
}

bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) {
  return CompareIgnoreAsciiCase(a, b) == 0;
}

int CompareIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // wchar_t may be signed; the cast makes the order that of unsigned values.
    const auto x = static_cast<char32_t>(AsciiUpper(a[i]));
    const auto y = static_cast<char32_t>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part, the shorter text sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

wchar_t UpcaseChar(wchar_t c) {
  const char32_t u = static_cast<char32_t>(c);
  if (u < 0x80) return AsciiUpper(c);
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)        // Latin-1 à..þ except ÷
      || (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2)  // Greek α..ω, ϊ, ϋ
      || (u >= 0x430 && u <= 0x44F)) {             // Cyrillic а..я
    // U+00E9 becomes U+00C9. Final sigma is kept out of the Greek range because 0x3C2 - 0x20 is
    // 0x3A2, which is no letter; the switch gives it the capital of the ordinary sigma.
    return static_cast<wchar_t>(u - 0x20);
  }
  if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 0x50);  // ѐ..џ
  // Cyrillic letters that come as upper/lower pairs in adjacent code points.
  if ((u >= 0x460 && u <= 0x481) || (u >= 0x48A && u <= 0x4BF) || (u >= 0x4D0 && u <= 0x4FF)) {
    // In these blocks the capital is the even one: 0x461 becomes 0x460, and 0x460 stays.
    return static_cast<wchar_t>(u & ~char32_t{1});
  }
  // Here the capital is the odd one, so clearing the low bit would be wrong: 0x4C2 becomes 0x4C1.
  if (u >= 0x4C1 && u <= 0x4CE) return static_cast<wchar_t>(u % 2 == 0 ? u - 1 : u);
  switch (u) {
    case 0xFF:
      return 0x178;  // ÿ
    case 0x3C2:
      return 0x3A3;  // final sigma
    case 0x3AC:
      return 0x386;  // ά
    case 0x3AD:
      return 0x388;  // έ
    case 0x3AE:
      return 0x389;  // ή
    case 0x3AF:
      return 0x38A;  // ί
    case 0x3CC:
      return 0x38C;  // ό
    case 0x3CD:
      return 0x38E;  // ύ
    case 0x3CE:
      return 0x38F;  // ώ
    default:
      return c;
  }
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

int CompareIgnoreCase(std::wstring_view a, std::wstring_view b) {
  UpcasedUtf16Units left(a), right(b);
  for (;;) {
    char32_t x = 0, y = 0;
    const bool hasX = left.Next(&x);
    const bool hasY = right.Next(&y);
    // Both sides have been advanced before either end is tested, so one side ending alone means
    // that it is a prefix of the other and sorts first.
    if (!hasX || !hasY) return hasX == hasY ? 0 : (hasX ? 1 : -1);
    if (x != y) return x < y ? -1 : 1;
  }
}

}  // namespace base
