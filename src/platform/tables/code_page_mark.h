#pragma once
// The code-page mark of a table header (byte 29) and the byte conversion it implies. The program
// works in code page 437; tables we create carry its mark (0x01). A table marked with another
// single-byte code page has its text and memo bytes converted to 437 as they are read, and back
// as they are written, one byte at a time through a 256-entry table built once per code page.
// A byte the other side cannot hold becomes '?'. Mark 0 (none) is taken as 437.

#include <cstdint>
#include <string>

namespace vt::tables {

constexpr uint8_t kCodePageMark437 = 0x01;

class CodePageConverter {
 public:
  // For a header mark; an unknown or multi-byte code page converts nothing.
  static const CodePageConverter& forMark(uint8_t mark);
  // The Windows/DOS code page number a mark stands for, 0 when unknown.
  static int codePageOfMark(uint8_t mark);

  bool identity() const { return identity_; }
  void toProgram(std::string& bytes) const;
  void fromProgram(std::string& bytes) const;

 private:
  bool identity_ = true;
  unsigned char in_[256]{};
  unsigned char out_[256]{};
  friend struct ConverterBuilder;
};

}  // namespace vt::tables
