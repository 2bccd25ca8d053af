#include "fqProgress.h"

#include <cstdio>

#include "fqCodePage.h"
#include "fqConsole.h"
#include "fqVisibleText.h"

namespace fq::cli {
namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);

// The last Columns characters of a UTF-8 text (a leading "..." marks the cut), so a long path
// never wraps and the carriage return can still overwrite the whole line.
std::string TailFitting(const std::string& Text, std::size_t Columns) {
  const std::size_t Characters = platform::Utf8Characters(Text);
  if (Characters <= Columns) return Text;
  if (Columns <= 3) return {};
  std::size_t Drop = Characters - (Columns - 3);
  std::size_t Pos = 0;
  while (Pos < Text.size() &&
         (Drop > 0 || (static_cast<unsigned char>(Text[Pos]) & 0xC0) == 0x80)) {
    if ((static_cast<unsigned char>(Text[Pos]) & 0xC0) != 0x80) --Drop;
    ++Pos;
  }
  return "..." + Text.substr(Pos);
}

}  // namespace

TProgressLine::TProgressLine(bool Enabled, std::FILE* Listing)
    : IsEnabled(Enabled), Listing(Listing) {}

void TProgressLine::Count(const std::string& Path, std::uint64_t Bytes) {
  ++Files;
  TotalBytes += Bytes;
  if (!IsEnabled) return;
  const auto Now = std::chrono::steady_clock::now();
  if (Now - LastDraw < RedrawInterval) return;
  LastDraw = Now;
  std::fflush(Listing);
  Draw(Path);
}

void TProgressLine::Draw(const std::string& Path) {
  char Head[64];
  std::snprintf(Head, sizeof Head,
                "файлов: %llu, %.1f МБ: ", static_cast<unsigned long long>(Files),
                static_cast<double>(TotalBytes) / (1024.0 * 1024.0));
  const std::size_t Columns = platform::TerminalColumns() - 1;  // never touch the last column
  const std::string HeadText = Head;
  const std::size_t HeadColumns = platform::Utf8Characters(HeadText);
  const std::string Line =
      HeadColumns < Columns ? HeadText + TailFitting(VisibleText(Path), Columns - HeadColumns) : "";
  platform::RewriteTerminalLine(Line);
  Shown = true;
}

void TProgressLine::Clear() {
  if (!Shown) return;
  platform::RewriteTerminalLine({});
  Shown = false;
}

}  // namespace fq::cli
