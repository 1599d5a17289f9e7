// The component library's strict integer conversion and the error it raises.
// This is the one exception the programs let through: their entry point shows
// its message in a message box.
#pragma once

#include <exception>
#include <string>

namespace ui {

// The library's exceptions carry a wide message; what() gives it in UTF-8.
class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message);
  const std::wstring& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::wstring message_;
  std::string utf8_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened: "Cannot open file "<name>". <reason>".
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

// A picture file whose format is not one the library reads.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// Leading blanks, an optional sign, then decimal digits or hexadecimal ones
// after "$" or "0x"/"0X". Decimal values must fit an int; hexadecimal ones
// may use all 32 bits ("$FFFFFFFF" is -1). Empty text, anything after the
// number (trailing blanks included) or a value out of range raises
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::wstring& text);
// StrToInt, or `def` where it would raise.
int StrToIntDef(const std::wstring& text, int def);

}  // namespace ui
