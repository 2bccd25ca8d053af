// Signature bundles: a set of signature files with a version, made by fqsig and installed into
// the program's DataBases/ whole or not at all, with the set it replaces kept for a roll-back.
// One place below both the desktop core and the tools.
//
// A bundle (.fqb) is a plain tar (POSIX pax, written by libarchive) of regular files only:
//
//   manifest    UTF-8 "key=value" lines, in this order:
//                 format=FerroQuill signature bundle 1
//                 version=TEXT                    the set's version: one line, up to 200 bytes
//                 date=2027-01-04 10:55 UTC       when the bundle was made
//                 records=N                       records of all its files
//                 file=SHA256 SIZE RECORDS NAME   one line per signature file: SHA-256 in
//                                                 lower-case hex, size in bytes, 312-byte
//                                                 records, and a ".av" name without folders
//   NAME.av     each signature file the manifest names, once
//
// The folder DataBases (any path D) has siblings of its own while its set changes:
//
//   D.new/       a bundle being unpacked and checked
//   D.previous/  the set before the last install or roll-back
//   D.old/       the set before that, while an install puts its set in place
//   D.rollback/  the previous set on its way back
//   D.lock       the lock by which programs wait for each other: a change holds it alone from
//                its start to its end, loaders share it while they read D
//
//   install:   unpack and check into D.new -> D.previous to D.old -> D to D.previous
//              -> D.new to D (the commit) -> remove D.old
//   roll-back: D.previous to D.rollback -> D to D.previous -> D.rollback to D (the commit)
//
// Each arrow is one rename of a folder. A change that fails is undone at once; one cut short
// (the program killed) is undone by Recover, which every change and every loader of D runs
// first: until its commit, the old set stays (or is put back) in D; after it, the new one is
// there. A program that starts while another changes the set waits for the change to end, so
// it never takes a change under way for one cut short. The installed set keeps its manifest as
// D/manifest, which the loader passes over (it reads only ".av" files).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fqFile.h"

namespace fq::bundle {

// A bundle that fails its checks, or a change of the folders that cannot be made: what() says
// why in Russian, for the user.
class EBundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TBundleFile {
  std::string Name;
  std::uint64_t Size = 0;
  std::uint64_t Records = 0;
  std::string Sha256{};  // 64 lower-case hex digits
  bool operator==(const TBundleFile&) const = default;
};

struct TManifest {
  std::string Version;
  std::string Date;
  std::uint64_t Records = 0;
  std::vector<TBundleFile> Files{};  // in the order the loader reads them
  bool operator==(const TManifest&) const = default;
};

inline constexpr const char* ManifestName = "manifest";

std::string ManifestText(const TManifest& Manifest);
// Raises EBundleError naming the line and what is wrong with it.
TManifest ParseManifest(std::string_view Text);

// Why Version cannot be a bundle's version (empty, a line break or control character, longer
// than 200 bytes); empty when it can.
std::string VersionProblem(const std::string& Version);
// The present moment as a manifest's date: "2027-01-04 10:55 UTC".
std::string DateNow();

// Writes the bundle Out (through a temporary file, whole or not at all) of the ".av" files of
// the folder Dir; returns its manifest. Raises EBundleError: Dir holds no ".av" file, one in a
// subfolder (the bundle would lose it), a file that is no whole number of records, an unusable
// version, or a file that cannot be read or written.
TManifest MakeBundle(const std::string& Out, const std::string& Dir, const std::string& Version,
                     const std::string& Date);

// What `fqsig import` noted beside a signature file it made from a versioned database: the
// note's file name, its text (nothing without one), and writing it (an empty Text removes it).
std::string VersionNoteName(const std::string& SignatureFile);
std::optional<std::string> ReadVersionNote(const std::string& SignatureFile);
void WriteVersionNote(const std::string& SignatureFile, const std::string& Text);
// The version a bundle of Dir takes when none is given: the notes of its ".av" files in load
// order, joined with ", "; empty when none has one.
std::string NotedVersion(const std::string& Dir);

// The steps of a change, in their order; a test ends a change before any of them.
enum class TChangeStep { Unpack, Verify, SetAsidePrevious, SetAsideCurrent, PutInPlace, Discard };

// The signature folder D and its siblings.
class TSignatureFolder {
 public:
  // D: the folder the loader reads, with or without the trailing separator.
  explicit TSignatureFolder(const std::string& DataBaseDir);

  // The program's own: DataBases beside the executable.
  static TSignatureFolder ProgramFolder();

  // Install, RollBack and Recover each wait until no other program changes or loads the set
  // (D.lock beside D tells), and keep the others waiting while they work.
  //
  // Checks the bundle, then makes its set the one in D; the set that was there (an empty one
  // when D was missing) becomes the previous one. Returns the manifest. Raises EBundleError, and then
  // D, the previous set and everything else are as they were.
  TManifest Install(const std::string& Bundle);
  // Swaps the set in D with the previous one. Raises EBundleError (no previous set, or the
  // folders cannot be renamed), and then nothing has changed.
  void RollBack();
  // Undoes (or ends, after its commit) a change that was cut short. Raises EBundleError when a
  // folder cannot be renamed or removed.
  void Recover();

  bool HasPrevious() const;
  // The manifests of the set in D and of the previous set, when they came from a bundle.
  // Raise EBundleError for a damaged manifest.
  std::optional<TManifest> Installed() const;
  std::optional<TManifest> Previous() const;

  const std::string& Path() const { return Current; }

  // Called before each step of a change; what it raises ends the change there, as a fault
  // would. For tests of changes cut short.
  using TStepHook = std::function<void(TChangeStep)>;
  void OnStep(TStepHook Hook) { StepHook = std::move(Hook); }

 private:
  friend std::optional<platform::FileLock> RecoverBeforeLoad(const std::string& DataBaseDir);

  void Step(TChangeStep Next) const;
  // The lock on the set that a change holds from its start to its end.
  platform::FileLock LockForChange() const;
  // Recover, for a change that holds the lock already.
  void RecoverLocked();
  // Whether a change left folders beside D that Recover would undo or end.
  bool CutShort() const;
  // The renames of a change, undone by RecoverLocked when one fails.
  void Commit(const std::function<void()>& Renames);

  std::string Current;   // D, without a trailing separator
  std::string Staging;   // D.new
  std::string Kept;      // D.previous
  std::string Outgoing;  // D.old
  std::string Returning;  // D.rollback
  std::string LockFile;   // D.lock
  TStepHook StepHook;
};

// Undoes a change of D's set cut short, as TSignatureFolder::Recover does, before a program
// loads D, and keeps D's set from changing until the load is done: the lock returned, shared
// with other programs that load, is to be kept until then. An install under way in another
// program is waited for. A failure leaves the folders as they are (the next install or roll-back
// says why); where the lock cannot be had (a folder the user may not write), nothing is locked.
[[nodiscard]] std::optional<platform::FileLock> RecoverBeforeLoad(const std::string& DataBaseDir);

// The line that the start-up report and `fqscan --version` add when D came from a bundle:
// "Версия баз сигнатур: TEXT от DATE"; empty for a D without a manifest. A set whose files
// differ from its manifest (changed by hand since) or a damaged manifest is said so.
std::string BundleVersionLine(const std::string& DataBaseDir);

}  // namespace fq::bundle
