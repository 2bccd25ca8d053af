// The libarchive that fq::archive links, with every compressor the container readers rely on:
// each case writes a small archive or compressed stream in memory with libarchive's writer, and a
// reader that takes every format, every filter and raw streams, as the engine's does, must find
// the format, the filter and the same bytes. On Windows this checks the static build of
// scripts/build-mingw-deps.sh, where a missing compressor leaves a member without data.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fq {
namespace {

using Archive = std::unique_ptr<archive, int (*)(archive*)>;

struct TRoundTrip {
  const char* Name;
  int (*SetFormat)(archive*);
  int (*AddFilter)(archive*);
  const char* Options;  // writer options, or nullptr
  int Format;           // the base format the reader must find
  int Filter;           // the filter the reader must find
};

const TRoundTrip RoundTrips[] = {
    {"zip (deflate)", archive_write_set_format_zip, archive_write_add_filter_none,
     "zip:compression=deflate", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
    {"7z (LZMA)", archive_write_set_format_7zip, archive_write_add_filter_none,
     "7zip:compression=lzma1", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
    {"7z (bzip2)", archive_write_set_format_7zip, archive_write_add_filter_none,
     "7zip:compression=bzip2", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
    {"tar.gz", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip, nullptr,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_GZIP},
    {"tar.bz2", archive_write_set_format_pax_restricted, archive_write_add_filter_bzip2, nullptr,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_BZIP2},
    {"tar.xz", archive_write_set_format_pax_restricted, archive_write_add_filter_xz, nullptr,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_XZ},
    {"tar.zst", archive_write_set_format_pax_restricted, archive_write_add_filter_zstd, nullptr,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_ZSTD},
    {"tar.lz4", archive_write_set_format_pax_restricted, archive_write_add_filter_lz4, nullptr,
     ARCHIVE_FORMAT_TAR, ARCHIVE_FILTER_LZ4},
    {".gz", archive_write_set_format_raw, archive_write_add_filter_gzip, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP},
    {".bz2", archive_write_set_format_raw, archive_write_add_filter_bzip2, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_BZIP2},
    {".xz", archive_write_set_format_raw, archive_write_add_filter_xz, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_XZ},
    {".lzma", archive_write_set_format_raw, archive_write_add_filter_lzma, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_LZMA},
    {".zst", archive_write_set_format_raw, archive_write_add_filter_zstd, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_ZSTD},
    {".lz4", archive_write_set_format_raw, archive_write_add_filter_lz4, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_LZ4},
    {".Z", archive_write_set_format_raw, archive_write_add_filter_compress, nullptr,
     ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_COMPRESS},
};

// Several read blocks of text that every compressor shrinks, with no two lines alike.
std::string Member() {
  std::string Text;
  for (int Line = 0; Line < 3000; ++Line)
    Text += "FerroQuill container member, line " + std::to_string(Line) + "\n";
  return Text;
}

// Throws libarchive's message for a call that failed.
[[noreturn]] void Fail(archive* A, const char* Call) {
  const char* Message = archive_error_string(A);
  throw std::runtime_error(std::string(Call) + ": " + (Message ? Message : "no message"));
}

void Check(archive* A, int Result, const char* Call) {
  if (Result != ARCHIVE_OK) Fail(A, Call);
}

std::vector<char> Write(const TRoundTrip& Case, const std::string& Name, const std::string& Data) {
  Archive W(archive_write_new(), archive_write_free);
  Check(W.get(), Case.SetFormat(W.get()), "format");
  Check(W.get(), Case.AddFilter(W.get()), "filter");
  if (Case.Options) Check(W.get(), archive_write_set_options(W.get(), Case.Options), "options");
  std::vector<char> Buffer(4 * Data.size());
  size_t Used = 0;
  Check(W.get(), archive_write_open_memory(W.get(), Buffer.data(), Buffer.size(), &Used), "open");
  std::unique_ptr<archive_entry, void (*)(archive_entry*)> Entry(archive_entry_new(),
                                                                 archive_entry_free);
  archive_entry_set_pathname(Entry.get(), Name.c_str());
  archive_entry_set_filetype(Entry.get(), AE_IFREG);
  archive_entry_set_perm(Entry.get(), 0644);
  archive_entry_set_size(Entry.get(), static_cast<la_int64_t>(Data.size()));
  Check(W.get(), archive_write_header(W.get(), Entry.get()), "header");
  if (archive_write_data(W.get(), Data.data(), Data.size()) != static_cast<la_ssize_t>(Data.size()))
    Fail(W.get(), "data");
  Check(W.get(), archive_write_close(W.get()), "close");
  Buffer.resize(Used);
  return Buffer;
}

TEST(Libarchive, NamesEveryCompressionLibrary) {
  const std::string Details = archive_version_details();
  for (const char* Library : {"zlib/", "liblzma/", "bz2lib/", "liblz4/", "libzstd/"})
    EXPECT_NE(Details.find(Library), std::string::npos) << Library << " missing in " << Details;
}

TEST(Libarchive, ReadsBackWhatItsWriterWrote) {
  const std::string Data = Member();
  for (const TRoundTrip& Case : RoundTrips) {
    SCOPED_TRACE(Case.Name);
    try {
      const std::string Name = "member.txt";
      const std::vector<char> Stored = Write(Case, Name, Data);
      EXPECT_LT(Stored.size(), Data.size() / 2);

      Archive R(archive_read_new(), archive_read_free);
      Check(R.get(), archive_read_support_filter_all(R.get()), "all filters");
      Check(R.get(), archive_read_support_format_all(R.get()), "all formats");
      Check(R.get(), archive_read_support_format_raw(R.get()), "raw");
      Check(R.get(), archive_read_open_memory(R.get(), Stored.data(), Stored.size()), "open");
      archive_entry* Entry = nullptr;
      Check(R.get(), archive_read_next_header(R.get(), &Entry), "next header");
      EXPECT_EQ(archive_format(R.get()) & ARCHIVE_FORMAT_BASE_MASK, Case.Format);
      EXPECT_EQ(archive_filter_code(R.get(), 0), Case.Filter);
      // A raw stream keeps no name: libarchive calls its one member "data".
      EXPECT_EQ(archive_entry_pathname(Entry), Case.Format == ARCHIVE_FORMAT_RAW ? "data" : Name);

      std::string Read;
      char Block[8192];
      la_ssize_t Got;
      while ((Got = archive_read_data(R.get(), Block, sizeof Block)) > 0) Read.append(Block, Got);
      if (Got < 0) Fail(R.get(), "data");
      EXPECT_TRUE(Read == Data) << Read.size() << " of " << Data.size() << " bytes read";
      EXPECT_EQ(archive_read_next_header(R.get(), &Entry), ARCHIVE_EOF);
    } catch (const std::exception& Error) {
      ADD_FAILURE() << Error.what();
    }
  }
}

}  // namespace
}  // namespace fq
