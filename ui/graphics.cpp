/*
 * Setters store their value and then call Changed, so the owner's handler finds the new state in
 * place. A picture loads in two steps: the loaders parse a header and pass it with a PictureBytes
 * to Take, which sets the fields together, while the encoded bytes of a larger file wait on disk
 * until Data() asks. Assigned pictures share one PictureBytes, so that late read serves them all.
 * Serials come from one counter common to all pictures.
 */
#include "ui/graphics.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "base/text.h"
#include "ui/host_path.h"
#include "ui/sysutils.h"

namespace ui {

void TFont::SetName(std::wstring name) {
  name_ = std::move(name);
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}

// Rounds to the nearest point, as integer division alone would truncate: height -11 gives (792 +
// 48) / 96 = 8.
int TFont::Size() const { return (-height_ * 72 + (height_ < 0 ? 48 : -48)) / 96; }

// The inverse, stored as a negative character height: 8 points give -(768 + 36) / 72 = -11, which
// Size() turns back into 8.
void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }

void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Changed();
}

void TBrush::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  style_ = style;
  Changed();
}

void TPen::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TPen::SetWidth(int width) {
  width_ = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  style_ = style;
  Changed();
}

// The encoded bytes, shared by the pictures assigned from one load: in
// memory from the start, or the file's, read whole on first use.
class PictureBytes {
 public:
  explicit PictureBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  PictureBytes(std::filesystem::path file, const TPictureHeader& header)
      : file_(std::move(file)), header_(header) {}

  // Empty when the file can no longer be read or holds another picture now.
  const std::vector<uint8_t>& Get() const {
    if (file_.empty()) return bytes_;
    // A failed read uses up the flag too: the file is not tried again, and bytes_ stays empty for
    // every picture sharing this object.
    std::call_once(read_, [this] {
      std::optional<std::vector<uint8_t>> file = ReadHostFile(file_);
      if (!file) return;
      // The pictures already report the header's format and size, so bytes that disagree with them
      // are dropped.
      const TPictureHeader now = ReadPictureHeader(*file);
      if (now.format == header_.format && now.width == header_.width && now.height == header_.height)
        bytes_ = std::move(*file);
    });
    return bytes_;
  }

 private:
  std::filesystem::path file_;  // empty: the bytes came in memory
  TPictureHeader header_;
  mutable std::once_flag read_;
  mutable std::vector<uint8_t> bytes_;
};

namespace {

// Starts at 1 because 0 is the serial of a picture never loaded.
std::atomic<uint64_t> nextSerial{1};

// Enough of a file for the header of every picture but a JPEG with large
// metadata before its frame, which is then read whole.
constexpr size_t kHeaderBytes = 4096;

// Data() returns a reference, so the case of no picture needs an object that outlives the call.
std::vector<uint8_t> kNoBytes;

}  // namespace

void TPicture::LoadFromFile(const std::wstring& fileName) {
  const std::filesystem::path file = HostPathOf(fileName);
  std::optional<HostFileStart> start = ReadHostFileStart(file, kHeaderBytes);
  // A header cut off by the limit looks like an unknown format, so a longer file is read whole
  // before it is rejected.
  if (start && start->size > start->bytes.size() &&
      ReadPictureHeader(start->bytes).format == TPictureFormat::None) {
    start = ReadHostFileStart(file, SIZE_MAX);
  }
  if (!start) {
    throw EFOpenError(L"Cannot open file \"" + fileName + L"\". The system cannot find the file specified");
  }
  const TPictureHeader header = ReadPictureHeader(start->bytes);
  if (header.format == TPictureFormat::None) {
    throw EInvalidGraphic(L"Unknown picture file format (" + fileName + L")");
  }
  const bool whole = start->size == start->bytes.size();
  // A file that fits in kHeaderBytes, or had to be read whole, keeps its bytes in memory;
  // otherwise only the path and header are kept.
  Take(whole ? std::make_shared<const PictureBytes>(std::move(start->bytes))
             : std::make_shared<const PictureBytes>(file, header),
       header, fileName);
}

void TPicture::LoadFromBytes(std::vector<uint8_t> bytes) {
  const TPictureHeader header = ReadPictureHeader(bytes);
  if (header.format == TPictureFormat::None) throw EInvalidGraphic(L"Invalid picture data");
  Take(std::make_shared<const PictureBytes>(std::move(bytes)), header, L"");
}

const std::vector<uint8_t>& TPicture::Data() const { return data_ ? data_->Get() : kNoBytes; }

void TPicture::Take(std::shared_ptr<const PictureBytes> data, const TPictureHeader& header,
                    std::wstring source) {
  data_ = std::move(data);
  source_ = std::move(source);
  format_ = header.format;
  width_ = header.width;
  height_ = header.height;
  iconImage_ = header.image;
  serial_ = nextSerial++;
  Changed();
}

// The serial is copied as well: the content is the same, so a renderer's cached decode still fits.
// OnChange is not copied.
void TPicture::Assign(const TPicture& other) {
  data_ = other.data_;
  format_ = other.format_;
  width_ = other.width_;
  height_ = other.height_;
  iconImage_ = other.iconImage_;
  serial_ = other.serial_;
  source_ = other.source_;
  Changed();
}

void TPicture::Clear() {
  data_.reset();
  format_ = TPictureFormat::None;
  width_ = height_ = 0;
  // Being empty counts as new content, so a cache entry under the old serial no longer matches.
  serial_ = nextSerial++;
  source_.clear();
  Changed();
}

}  // namespace ui
