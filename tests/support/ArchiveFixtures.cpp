/*
 * Builds an archive in memory with libarchive: the writer is set up first, then takes a header and
 * data for each member, and AppendTo collects the output in a string.
 */
#include "ArchiveFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace fq::test {
namespace {

// Out is the string given to archive_write_open. Returning Count tells libarchive that the whole
// block was taken.
la_ssize_t AppendTo(archive*, void* Out, const void* Bytes, size_t Count) {
  static_cast<std::string*>(Out)->append(static_cast<const char*>(Bytes), Count);
  return static_cast<la_ssize_t>(Count);
}

}  // namespace

std::string WriteArchive(const char* Format, const char* Filter,
                         const std::vector<TArchiveMember>& Members, const char* Options,
                         const char* Passphrase) {
  std::string Out;
  archive* Writer = archive_write_new();
  EXPECT_EQ(archive_write_set_format_by_name(Writer, Format), ARCHIVE_OK) << Format;
  if (std::string(Filter) != "none") {
    EXPECT_EQ(archive_write_add_filter_by_name(Writer, Filter), ARCHIVE_OK) << Filter;
  }
  if (*Options) {
    EXPECT_EQ(archive_write_set_options(Writer, Options), ARCHIVE_OK) << Options;
  }
  if (Passphrase) archive_write_set_passphrase(Writer, Passphrase);
  // Keeps the last block from being padded with zeros to the full block size.
  archive_write_set_bytes_in_last_block(Writer, 1);
  archive_write_open(Writer, &Out, nullptr, AppendTo, nullptr);
  for (const TArchiveMember& Member : Members) {
    archive_entry* Entry = archive_entry_new();
    archive_entry_set_pathname(Entry, Member.Name.c_str());
    archive_entry_set_filetype(Entry, AE_IFREG);
    archive_entry_set_perm(Entry, 0644);
    // The size must be known before the header is written, as data beyond it is not stored.
    archive_entry_set_size(Entry, static_cast<la_int64_t>(Member.Bytes.size()));
    EXPECT_EQ(archive_write_header(Writer, Entry), ARCHIVE_OK) << archive_error_string(Writer);
    archive_write_data(Writer, Member.Bytes.data(), Member.Bytes.size());
    archive_entry_free(Entry);
  }
  // Closing writes what is still buffered and the archive's end into Out, so it must come before
  // the return.
  archive_write_close(Writer);
  archive_write_free(Writer);
  return Out;
}

}  // namespace fq::test
