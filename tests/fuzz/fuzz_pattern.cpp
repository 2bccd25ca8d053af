// Pattern texts in every search mode against a plain search over the same bytes: the pattern
// text parser and PatternSearch find the first occurrence from any start, or none.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "avHex.h"
#include "fqCodePage.h"

namespace {

// The bytes a mode-1 text stands for, from the rules themselves.
std::string HexModel(std::string Text) {
  Text = Text.substr(0, Text.find('\0'));
  std::string Digits;
  for (const char Ch : Text)
    if (std::isxdigit(static_cast<unsigned char>(Ch))) Digits += Ch;
  std::string Bytes;
  for (std::size_t K = 0; K + 1 < Digits.size(); K += 2)
    Bytes += static_cast<char>(std::stoi(Digits.substr(K, 2), nullptr, 16));
  return Bytes;
}

bool SameByte(char FileByte, char PatternByte, std::uint8_t Mode) {
  if (Mode != fq::SearchBytesNoCase) return FileByte == PatternByte;
  const auto P = static_cast<unsigned char>(PatternByte);
  const auto F = static_cast<unsigned char>(FileByte);
  return F == fq::platform::Cp1251Upper(P) || F == fq::platform::Cp1251Lower(P);
}

std::int64_t ModelSearch(const std::string& File, const std::string& Pattern, std::uint64_t Start,
                         std::uint8_t Mode) {
  if (Mode < 1 || Mode > 3 || Pattern.empty() || Start >= File.size()) return -1;
  const auto Found =
      std::search(File.begin() + static_cast<std::ptrdiff_t>(Start), File.end(), Pattern.begin(),
                  Pattern.end(), [&](char F, char P) { return SameByte(F, P, Mode); });
  return Found == File.end() ? -1 : Found - File.begin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fq::fuzz::TFuzzInput In(Data, Size);
  const std::uint8_t Mode = In.Byte() % 5;
  const std::uint64_t Start = In.Byte() * 67u;
  const std::string Text = In.Bytes(In.Byte());
  // Files repeat their bytes so that patterns taken from the input occur often, and grow past
  // the 8192-byte window.
  const std::string Seed = In.Rest();
  std::string File;
  while (!Seed.empty() && File.size() < 9000 + Seed.size() * 3) File += Seed;

  const std::string Bytes = fq::HexPatternBytes(Text);
  if (Bytes != HexModel(Text)) fq::fuzz::Disagree();
  const std::string Path = fq::fuzz::Scratch().Write("file.bin", File);
  fq::TScanStream Stream;
  Stream.OpenScanStream(Path);
  const std::string Pattern = Mode == fq::SearchHex ? Bytes : Text;
  if (Stream.PatternSearch(Text, Start, Mode) != ModelSearch(File, Pattern, Start, Mode))
    fq::fuzz::Disagree();
  return 0;
}
