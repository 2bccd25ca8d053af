// Reading a file whole, line by line or up to a count, writing one whole, and cutting texts
// into lines and fields: the same on every system.
#include <functional>
#include <utility>

#include "fqFile.h"

namespace fq::platform {

// Other is left with descriptor -1 and no length or failure, so one object at a time owns the
// descriptor.
File::File(File&& Other) noexcept
    : Fd(std::exchange(Other.Fd, -1)),
      OpenedLength(std::exchange(Other.OpenedLength, std::nullopt)),
      Failed(std::exchange(Other.Failed, {})) {}

// The descriptor held before goes with Taken, whose destructor closes it the system's way.
File& File::operator=(File&& Other) noexcept {
  // Moving into Taken first keeps self-assignment intact: the descriptor leaves this object and
  // the swaps bring it back.
  File Taken(std::move(Other));
  std::swap(Fd, Taken.Fd);
  std::swap(OpenedLength, Taken.OpenedLength);
  std::swap(Failed, Taken.Failed);
  return *this;
}

// Repeats Read because one call may give fewer bytes than asked. A result below Count means the
// end or a failure; the count alone does not tell which.
std::size_t File::ReadUpTo(void* Buffer, std::size_t Count) {
  std::size_t Done = 0;
  while (Done < Count) {
    const std::int64_t Got = Read(static_cast<char*>(Buffer) + Done, Count - Done);
    if (Got <= 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  return Done;
}

LineSplitter::LineSplitter(std::size_t MaxLength, TOnLine OnLine)
    : MaxLength(MaxLength), OnLine(std::move(OnLine)) {}

// A line may span pieces, and so may a CR LF pair: "a\r" then "\nb" reports "a" once and keeps "b"
// pending, with no empty line between, because AfterCr remembers the CR.
void LineSplitter::Feed(std::string_view Piece) {
  if (AfterCr && Piece.starts_with('\n')) Piece.remove_prefix(1);
  AfterCr = false;
  while (!Piece.empty()) {
    const std::size_t End = Piece.find_first_of("\r\n");
    // With no line break left, End is npos and the whole rest is kept for the next Feed or Finish.
    Append(Piece.substr(0, End));
    if (End == std::string_view::npos) return;
    EndLine();
    const bool Cr = Piece[End] == '\r';
    Piece.remove_prefix(End + 1);
    if (Cr && Piece.empty()) AfterCr = true;
    if (Cr && Piece.starts_with('\n')) Piece.remove_prefix(1);
  }
}

void LineSplitter::Finish() {
  // Reports a last line that has no line break; text ending in a break gives no extra empty line.
  // Length is tested, not Line, which stays empty when MaxLength is 0.
  if (Length > 0) EndLine();
}

void LineSplitter::Append(std::string_view Part) {
  // Length counts the full line while Line keeps its first MaxLength bytes: with a limit of 4,
  // "abcdef" is reported as "abcd" with length 6.
  Length += Part.size();
  if (Line.size() < MaxLength) Line.append(Part.substr(0, MaxLength - Line.size()));
}

void LineSplitter::EndLine() {
  // Line is cleared right after the call, so a receiver must copy what it wants to keep.
  OnLine(Line, ++Number, Length);
  Line.clear();
  Length = 0;
}

std::vector<std::string> SplitLines(std::string_view Content) {
  std::vector<std::string> Lines;
  // No line can be longer than the content, so this limit cuts nothing.
  LineSplitter Splitter(Content.size(), [&](std::string_view Line, std::uint64_t, std::uint64_t) {
    Lines.emplace_back(Line);
  });
  Splitter.Feed(Content);
  Splitter.Finish();
  return Lines;
}

std::vector<std::string> SplitOn(std::string_view Text, char Separator) {
  std::vector<std::string> Fields;
  std::size_t Start = 0;
  for (std::size_t At; (At = Text.find(Separator, Start)) != std::string_view::npos; Start = At + 1)
    Fields.emplace_back(Text.substr(Start, At - Start));
  // The rest after the last separator is a field even when empty: "a,,b" gives "a", "", "b", and
  // an empty text gives one empty field.
  Fields.emplace_back(Text.substr(Start));
  return Fields;
}

void WriteFileAtomically(const std::string& FileName, std::string_view Content) {
  AtomicFileWriter Writer(FileName);
  Writer.Write(Content);
  Writer.Commit();
}

void ReadFileBlocks(const std::string& FileName,
                    const std::function<void(std::string_view)>& OnBlock) {
  OpenFailure Why;
  auto In = File::Open(FileName, Access::Read, Share::ReadWrite, Why);
  if (!In) throw FileError(std::move(Why), FileName, "read");
  char Buffer[65536];
  for (;;) {
    const std::int64_t N = In->Read(Buffer, sizeof Buffer);
    if (N < 0) throw FileError(In->LastError(), FileName, "read");
    if (N == 0) return;
    // The view points into Buffer, which the next Read overwrites, so OnBlock must use or copy it
    // before returning.
    OnBlock(std::string_view(Buffer, static_cast<std::size_t>(N)));
  }
}

std::string ReadWholeFile(const std::string& FileName) {
  std::string Content;
  ReadFileBlocks(FileName, [&](std::string_view Block) { Content.append(Block); });
  return Content;
}

void ReadLines(const std::string& FileName, std::size_t MaxLength,
               const LineSplitter::TOnLine& OnLine) {
  LineSplitter Splitter(MaxLength, OnLine);
  ReadFileBlocks(FileName, [&](std::string_view Block) { Splitter.Feed(Block); });
  // A read error throws past this line: lines already completed have been reported by then, the
  // unfinished one has not.
  Splitter.Finish();
}

}  // namespace fq::platform
