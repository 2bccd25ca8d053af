// The record of a quarantine entry: UTF-8, one "key=value" line per field, in this order:
//
//   path=/home/user/Downloads/setup.exe   the original full path
//   size=73802                            its size in bytes
//   md5=0C3F...                           32 upper-case hex digits of its bytes
//   virus=Trojan.Dropper                  the virus name
//   member=setup.zip/inner.exe            the container member it was found in (may be empty)
//   moved=2026-12-15 10:04:12             the local time of the move
//   key=9A01...                           32 hex digits: the XOR key of the data file
//
// "%", CR and LF in a value are written "%25", "%0D", "%0A", so no file name can break a line.
// Unknown keys are passed over, so a later version may add fields.
#pragma once

#include <string>
#include <string_view>

#include "fqQuarantine.h"

namespace fq {

struct TQuarantineRecord {
  TQuarantineEntry Entry;  // Id and Damage are not part of the record
  std::string Key;         // 16 bytes
};

std::string RecordText(const TQuarantineRecord& Record);
// Raises std::runtime_error, with a Russian reason, when Text is no whole record.
TQuarantineRecord ParseRecord(std::string_view Text);

}  // namespace fq
