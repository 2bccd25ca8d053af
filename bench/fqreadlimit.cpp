// The read limit of a folder scan: walks a tree and reads every regular file into one buffer,
// the least any scanner must do. It uses the system's own calls as a plain program would
// (POSIX open/read, or CreateFileW/ReadFile), so that fqscan on either system is measured against
// what that system gives any program.
//
//   fqreadlimit [--block BYTES] PATH...
//
// Prints "FILES BYTES" read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::vector<char> Buffer;

// Bytes read from the file, or -1 when it cannot be opened or read.
std::int64_t ReadAll(const std::filesystem::path& Path) {
  std::int64_t Total = 0;
#ifdef _WIN32
  const HANDLE File = ::CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (File == INVALID_HANDLE_VALUE) return -1;
  DWORD Got = 0;
  while (::ReadFile(File, Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got, nullptr) &&
         Got > 0)
    Total += Got;
  ::CloseHandle(File);
#else
  const int File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (File < 0) return -1;
  ssize_t Got = 0;
  while ((Got = ::read(File, Buffer.data(), Buffer.size())) > 0) Total += Got;
  ::close(File);
#endif
  return Total;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::size_t Block = 256 * 1024;  // the scanner's read size
  std::vector<std::filesystem::path> Roots;
  for (int I = 1; I < Argc; ++I) {
    if (std::strcmp(Argv[I], "--block") == 0 && I + 1 < Argc)
      Block = std::strtoull(Argv[++I], nullptr, 10);
    else
      Roots.emplace_back(Argv[I]);
  }
  if (Roots.empty() || Block == 0) {
    std::fputs("usage: fqreadlimit [--block BYTES] PATH...\n", stderr);
    return 2;
  }
  Buffer.resize(Block);
  std::uint64_t Files = 0, Bytes = 0;
  auto Take = [&](const std::filesystem::path& Path) {
    const std::int64_t Got = ReadAll(Path);
    if (Got < 0) return;
    ++Files;
    Bytes += static_cast<std::uint64_t>(Got);
  };
  for (const auto& Root : Roots) {
    std::error_code Error;
    if (!std::filesystem::is_directory(Root, Error)) {
      Take(Root);
      continue;
    }
    for (std::filesystem::recursive_directory_iterator It(Root, Error), End; !Error && It != End;
         It.increment(Error))
      if (It->is_regular_file(Error)) Take(It->path());
  }
  std::printf("%llu %llu\n", static_cast<unsigned long long>(Files),
              static_cast<unsigned long long>(Bytes));
  return 0;
}
