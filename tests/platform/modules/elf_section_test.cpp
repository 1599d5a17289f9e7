// The ELF section reader against small files built here, sound and damaged,
// in both ELF classes.
#include "platform/modules/elf_section.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

using Status = platform::ElfSectionRead::Status;

// Traits that let one template build and test both classes: BuildElf takes the header types and
// the class byte from here, so field widths follow the class without further branching.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  static constexpr unsigned char kClass = ELFCLASS32;
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  static constexpr unsigned char kClass = ELFCLASS64;
};

// One section to lay out. With type SHT_NOBITS the length of `data` still goes into the header,
// but its bytes stay out of the file.
struct TestSection {
  std::string name;
  std::string data;
  uint32_t type = SHT_PROGBITS;
};

// Lays out [ELF header][section data][names][section headers]: section 0 is
// the null section, then `sections`, then ".shstrtab". `tamper` may damage
// the headers before they are written.
template <typename Elf>
std::string BuildElf(
    const std::vector<TestSection>& sections,
    const std::function<void(typename Elf::Ehdr&, std::vector<typename Elf::Shdr>&)>& tamper = {}) {
  // Fields not set below stay zero, among them the program header fields.
  typename Elf::Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = Elf::kClass;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_shentsize = sizeof(typename Elf::Shdr);

  std::string body;
  // The leading NUL makes name offset 0 the empty name, which is what the null section's zeroed
  // sh_name refers to.
  std::string names(1, '\0');
  // The zeroed first entry is the null section, so sections[i] ends up at table index i + 1.
  std::vector<typename Elf::Shdr> table(1);
  auto add = [&](const std::string& name, const std::string& data, uint32_t type) {
    typename Elf::Shdr section{};
    // Taken before the name is appended, so it is the offset where the name starts. For the
    // sections of Sound(), ".text" lands at 1, ".kv_version" at 7, ".data" at 19 and ".shstrtab"
    // at 25.
    section.sh_name = static_cast<uint32_t>(names.size());
    names += name + '\0';
    section.sh_type = type;
    // The body follows the header directly, so a file offset is the header size plus what the body
    // holds so far.
    section.sh_offset = sizeof header + body.size();
    section.sh_size = data.size();
    if (type != SHT_NOBITS) body += data;
    table.push_back(section);
  };
  for (const TestSection& section : sections) add(section.name, section.data, section.type);
  // Set just before the names section is pushed, when the table's size equals the index that
  // section is about to get.
  header.e_shstrndx = static_cast<uint16_t>(table.size());
  // The names section has to contain its own name. The data argument is a finished copy with that
  // name at its end, at the same offset that `add` stores in sh_name, because `names` has not
  // grown yet when `add` reads its size.
  add(".shstrtab", names + ".shstrtab" + '\0', SHT_STRTAB);
  header.e_shoff = sizeof header + body.size();
  header.e_shnum = static_cast<uint16_t>(table.size());
  // Runs once every field is final and before anything is serialized. A tamper function can
  // therefore read sound values such as e_shstrndx and change headers, while section data and
  // names are already laid out.
  if (tamper) tamper(header, table);

  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file += body;
  for (const auto& section : table) file.append(reinterpret_cast<const char*>(&section), sizeof section);
  return file;
}

// Gives each test a temporary folder of its own, removed when the test ends. Read() writes an
// image there and passes it to the reader; Sound() supplies the usual image.
template <typename Elf>
class ElfSectionTest : public testing::Test {
 protected:
  ElfSectionTest() : folder_(test::MakeTempFolder("kvtest-elf")) {}
  ~ElfSectionTest() override { std::filesystem::remove_all(folder_); }

  platform::ElfSectionRead Read(const std::string& bytes, size_t maxBytes = 1024) {
    const auto path = folder_ / "image";
    // Truncation lets one test call Read() repeatedly with images of different length. The stream
    // is a temporary, so the file is flushed and closed at the end of this statement, before the
    // reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return platform::ReadElfSection(path, ".kv_version", maxBytes);
  }

  // A file with the wanted section among others.
  std::string Sound(
      const std::function<void(typename Elf::Ehdr&, std::vector<typename Elf::Shdr>&)>& tamper = {}) {
    // The wanted section gets table index 2, which the tampering tests rely on. The whole table is
    // null, .text, .kv_version, .data, .shstrtab: five entries, with the names at index 4.
    return BuildElf<Elf>({{".text", "code"}, {".kv_version", "RECORD"}, {".data", "xy"}}, tamper);
  }

  std::filesystem::path folder_;
};

using ElfClasses = testing::Types<Elf32, Elf64>;
// Runs each TYPED_TEST below once per ELF class.
TYPED_TEST_SUITE(ElfSectionTest, ElfClasses);

TYPED_TEST(ElfSectionTest, FindsTheSectionByItsWholeName) {
  auto read = this->Read(this->Sound());
  EXPECT_EQ(read.status, Status::kFound);
  EXPECT_EQ(read.bytes, "RECORD");

  // One name is a character too long, one a character too short and one empty, so neither a prefix
  // match nor a cut comparison can pass.
  read = this->Read(BuildElf<TypeParam>({{".kv_versionX", "no"}, {".kv_versio", "no"}, {"", "no"}}));
  EXPECT_EQ(read.status, Status::kNoSection);
}

TYPED_TEST(ElfSectionTest, ReadsAtMostTheAskedBytes) {
  // A limit below the section's six bytes shortens the result and still counts as found.
  const auto read = this->Read(this->Sound(), 3);
  EXPECT_EQ(read.status, Status::kFound);
  EXPECT_EQ(read.bytes, "REC");
}

TYPED_TEST(ElfSectionTest, ExtendedSectionNumbering) {
  // e_shnum 0 and e_shstrndx SHN_XINDEX: both live in section 0.
  const auto read = this->Read(this->Sound([](auto& header, auto& table) {
    // The counts must move to section 0 before the header fields are overwritten. Here sh_size
    // becomes 5 and sh_link becomes 4.
    table[0].sh_size = header.e_shnum;
    table[0].sh_link = header.e_shstrndx;
    header.e_shnum = 0;
    header.e_shstrndx = SHN_XINDEX;
  }));
  EXPECT_EQ(read.status, Status::kFound);
  EXPECT_EQ(read.bytes, "RECORD");
}

TYPED_TEST(ElfSectionTest, SectionsWithoutFileData) {
  // A zero table offset means the file has no section table. That is a sound file without our
  // section, even though e_shnum still says 5.
  EXPECT_EQ(this->Read(this->Sound([](auto& header, auto&) { header.e_shoff = 0; })).status,
            Status::kNoSection);
  const auto read = this->Read(BuildElf<TypeParam>({{".kv_version", "", SHT_NOBITS}}));
  EXPECT_EQ(read.status, Status::kFound);
  EXPECT_EQ(read.bytes, "");
}

TYPED_TEST(ElfSectionTest, DamagedHeadersAreABadFormatNeverACrash) {
  using Ehdr = typename TypeParam::Ehdr;
  using Shdr = typename TypeParam::Shdr;
  // Each entry breaks one field of an otherwise sound file. For the wrapping offset, the 32-bit
  // sum 0xFFFFFFF7 + 5 * 40 comes out as 191, inside the file, so a bounds check that simply adds
  // would accept it. The names index equals e_shnum, the first value out of range. Index 2 is
  // .kv_version.
  const std::vector<std::pair<const char*, std::function<void(Ehdr&, std::vector<Shdr>&)>>> damages = {
      {"table past the end", [](Ehdr& h, auto&) { h.e_shoff = 1u << 30; }},
      {"table offset wraps", [](Ehdr& h, auto&) { h.e_shoff = ~decltype(h.e_shoff){0} - 8; }},
      {"too many sections", [](Ehdr& h, auto&) { h.e_shnum = 0xFF00; }},
      {"entries too small", [](Ehdr& h, auto&) { h.e_shentsize = 8; }},
      {"names index out of range", [](Ehdr& h, auto&) { h.e_shstrndx = h.e_shnum; }},
      {"names past the end", [](Ehdr& h, auto& t) { t[h.e_shstrndx].sh_offset = 1u << 30; }},
      {"names without data", [](Ehdr& h, auto& t) { t[h.e_shstrndx].sh_type = SHT_NOBITS; }},
      {"data past the end", [](Ehdr&, auto& t) { t[2].sh_offset = 1u << 30; }},
      {"data size wraps", [](Ehdr&, auto& t) { t[2].sh_size = ~decltype(t[2].sh_size){0}; }},
  };
  for (const auto& [what, damage] : damages) {
    const auto read = this->Read(this->Sound(damage));
    EXPECT_EQ(read.status, Status::kBadFormat) << what;
    // A failed read must not hand back partial data along with its status.
    EXPECT_EQ(read.bytes, "") << what;
  }
}

TYPED_TEST(ElfSectionTest, NamesOutsideTheNamesSectionDoNotMatch) {
  // The names section is only 35 bytes long, so this offset lies far outside it. One unusable name
  // makes that section unmatchable but does not condemn the file.
  auto read = this->Read(this->Sound([](auto&, auto& table) { table[2].sh_name = 1u << 20; }));
  EXPECT_EQ(read.status, Status::kNoSection);
  // The names section ends right after our name, before its NUL.
  read = this->Read(this->Sound([](auto& header, auto& table) {
    // The name starts at 7 and is 11 characters long, so the section now ends at 18, exactly where
    // the NUL stood. A name without its terminator inside the section must not match.
    table[header.e_shstrndx].sh_size = table[2].sh_name + std::strlen(".kv_version");
  }));
  EXPECT_EQ(read.status, Status::kNoSection);
}

TYPED_TEST(ElfSectionTest, OtherFilesAreNotElf) {
  const std::string sound = this->Sound();
  std::string bigEndian = sound;
  bigEndian[EI_DATA] = ELFDATA2MSB;
  std::string badClass = sound;
  // Neither ELFCLASS32 nor ELFCLASS64.
  badClass[EI_CLASS] = 7;
  // Covers an empty file, one shorter than the ELF magic, foreign contents, the unsupported byte
  // order and class, and a sound start cut at 40 bytes, less than the header of either class (52
  // and 64 bytes). The explicit length 4 keeps the embedded NUL.
  for (const std::string& bytes :
       {std::string(),
        std::string("\x7F"
                    "EL"),
        std::string("MZ\x90\0", 4), std::string(200, 'x'), bigEndian, badClass, sound.substr(0, 40)}) {
    EXPECT_EQ(this->Read(bytes).status, Status::kBadFormat) << bytes.size();
  }
}

TEST(ElfSectionFileTest, FileErrors) {
  const auto folder = test::MakeTempFolder("kvtest-elf");
  // Only the last path component is missing here; below, the parent is missing or is a plain file,
  // which gives the path error instead.
  auto read = platform::ReadElfSection(folder / "missing", ".kv_version", 16);
  EXPECT_EQ(read.status, Status::kFileError);
  EXPECT_EQ(read.fileError, ERROR_FILE_NOT_FOUND);
  read = platform::ReadElfSection(folder / "missing" / "file", ".kv_version", 16);
  EXPECT_EQ(read.fileError, ERROR_PATH_NOT_FOUND);
  std::ofstream(folder / "plain") << "text";
  read = platform::ReadElfSection(folder / "plain" / "file", ".kv_version", 16);
  EXPECT_EQ(read.fileError, ERROR_PATH_NOT_FOUND);
  // A folder exists but cannot be read as a file, which is reported as denied access.
  read = platform::ReadElfSection(folder, ".kv_version", 16);
  EXPECT_EQ(read.status, Status::kFileError);
  EXPECT_EQ(read.fileError, ERROR_ACCESS_DENIED);
  std::filesystem::remove_all(folder);
}

}  // namespace
