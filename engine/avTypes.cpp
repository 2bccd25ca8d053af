#include "avTypes.h"

#include <algorithm>

namespace fq {

std::string TVirusRecord::VirNameText() const {
  // The format allows at most 51 characters; a larger length byte reads as 51.
  return std::string(VirName, std::min<std::size_t>(VirNameLength, VirNameCapacity));
}

std::string TVirusRecord::SignatureText() const { return std::string(Signature, SignatureLength); }

std::string LowerAscii(std::string Text) {
  for (char& Ch : Text)
    if (Ch >= 'A' && Ch <= 'Z') Ch = static_cast<char>(Ch - 'A' + 'a');
  return Text;
}

}  // namespace fq
