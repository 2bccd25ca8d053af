// Reading a file whole or up to a count, and cutting texts into lines and fields: the same on
// every system.
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "fqFile.h"

namespace fq::platform {

std::size_t File::ReadUpTo(void* Buffer, std::size_t Count) {
  std::size_t Done = 0;
  while (Done < Count) {
    const std::int64_t Got = Read(static_cast<char*>(Buffer) + Done, Count - Done);
    if (Got <= 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  return Done;
}

std::vector<std::string> SplitLines(std::string_view Content) {
  std::vector<std::string> Lines;
  std::string Line;
  for (std::size_t I = 0; I < Content.size(); ++I) {
    const char Ch = Content[I];
    if (Ch == '\r' || Ch == '\n') {
      Lines.push_back(std::move(Line));
      Line.clear();
      if (Ch == '\r' && I + 1 < Content.size() && Content[I + 1] == '\n') ++I;
    } else {
      Line += Ch;
    }
  }
  if (!Line.empty()) Lines.push_back(std::move(Line));
  return Lines;
}

std::vector<std::string> SplitOn(std::string_view Text, char Separator) {
  std::vector<std::string> Fields;
  std::size_t Start = 0;
  for (std::size_t At; (At = Text.find(Separator, Start)) != std::string_view::npos; Start = At + 1)
    Fields.emplace_back(Text.substr(Start, At - Start));
  Fields.emplace_back(Text.substr(Start));
  return Fields;
}

std::string ReadWholeFile(const std::string& FileName) {
  const auto Fail = [&](const std::string& Why) {
    return std::runtime_error("cannot read \"" + FileName + "\": " + Why);
  };
  auto In = File::Open(FileName, Access::Read, Share::ReadWrite);
  if (!In) throw Fail(WhyFileCannotOpen(FileName));
  std::string Content;
  char Buffer[65536];
  for (;;) {
    const std::int64_t N = In->Read(Buffer, sizeof Buffer);
    if (N < 0) throw Fail(std::strerror(errno));
    if (N == 0) return Content;
    Content.append(Buffer, static_cast<std::size_t>(N));
  }
}

}  // namespace fq::platform
