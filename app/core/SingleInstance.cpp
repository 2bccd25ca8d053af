/*
 * Turns the outcome of a claim into an exit code, and a program folder into a channel name.
 */
#include "SingleInstance.h"

#include "avHash.h"

namespace fq::app {

std::optional<int> LaterStartExit(TInstanceClaim Claim,
                                  const std::function<void(const std::string&)>& ShowError) {
  if (Claim == TInstanceClaim::HandedOver) return 0;
  if (Claim != TInstanceClaim::Unanswered) return std::nullopt;
  ShowError(
      "FerroQuill уже запущен из этой папки, но не отвечает. Закройте его окно или повторите "
      "запуск немного позже.");
  return 1;
}

// The digest covers the string exactly as given, so callers must spell the same folder the same
// way to meet on one channel.
std::string InstanceName(const std::string& ProgramDir) {
  return "FerroQuill-" + MD5Hex(ProgramDir);
}

}  // namespace fq::app
