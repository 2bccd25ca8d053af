// The container reader on any bytes: opening a file that claims to be an archive, a compressed
// stream or a mail ends, stays within its limits and never crashes, whatever the bytes say. The
// first input byte picks a magic number to put in front, so every format's reader is reached.
#include <cstdint>
#include <string>
#include <string_view>

#include "EngineFixtures.h"
#include "FuzzInput.h"
#include "avContainer.h"
#include "avScanner.h"
#include "avSignatures.h"

namespace {

constexpr std::string_view Heads[] = {
    "",
    {"PK\x03\x04", 4},
    {"7z\xBC\xAF\x27\x1C", 6},
    {"Rar!\x1A\x07\x00", 7},
    {"Rar!\x1A\x07\x01\x00", 8},
    {"MSCF\0\0\0\0", 8},
    "!<arch>\n",
    "070701",
    {"\x1F\x8B\x08", 3},
    "BZh9",
    {"\xFD" "7zXZ\0", 6},
    {"\x28\xB5\x2F\xFD", 4},
    {"\x04\x22\x4D\x18", 4},
    {"\x1F\x9D", 2},
    "From a@b Mon Jan  1 00:00:00 2026\nContent-Type: multipart/mixed; boundary=B\n\n--B\n",
    "begin 644 x\n",
    "MZ",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static fq::TAvEngine& Engine = [] () -> fq::TAvEngine& {
    static fq::TAvEngine Made;
    fq::test::UseDataBase(Made, {fq::test::MakeRecord("Pattern", fq::SignHexPattern, "C0FFEE11")});
    Made.SetContainerLimits({.MaxDepth = 4,
                             .MaxMembers = 64,
                             .MaxBytes = 4 * fq::TContainerLimits::MiB,
                             .MaxMemberBytes = fq::TContainerLimits::MiB,
                             .MaxRatio = 50});
    return Made;
  }();
  fq::fuzz::TFuzzInput In(Data, Size);
  const std::string_view Head = Heads[In.Byte() % std::size(Heads)];
  const std::string Path = fq::fuzz::Scratch().Write("container.bin", std::string(Head) + In.Rest());
  const fq::TFileVerdict Verdict = fq::FileVerdictOf(Engine.ScanContext(), Path);
  if (Verdict.Outcome == fq::TWalkOutcome::ReadError) fq::fuzz::Disagree();  // the file is there
  if ((Verdict.Outcome == fq::TWalkOutcome::Incomplete) == Verdict.Reason.empty())
    fq::fuzz::Disagree();
  return 0;
}
