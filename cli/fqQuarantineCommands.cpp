/*
 * Carries out the one quarantine command that the parsed arguments hold and turns its outcome into
 * text and an exit status. Store does the work and signals refusal with EQuarantineError; other
 * exceptions pass through to the caller. Text from entries, arguments and errors goes through
 * VisibleText before it is printed.
 */
#include "fqQuarantineCommands.h"

#include "avReport.h"
#include "fqConsole.h"
#include "fqVisibleText.h"

namespace fq::cli {

std::string QuarantineListLine(const TQuarantineEntry& Entry) {
  const std::string State = Entry.Damaged() ? "поврежден: " + Entry.Damage : "ok";
  // A damaged entry leaves the size column empty instead of dropping it, so a line has eight
  // columns either way.
  const std::string Size = Entry.Damaged() ? "" : std::to_string(Entry.Size);
  std::string Line = VisibleText(Entry.Id);
  // Fields are escaped one at a time, before the tab is joined on; escaping the finished line
  // would hit the separators too.
  for (const std::string* Field : {&State, &Entry.MovedAt, &Size, &Entry.MD5, &Entry.VirusName,
                                   &Entry.Member, &Entry.OriginalPath})
    Line += '\t' + VisibleText(*Field);
  return Line;
}

int RunQuarantineCommand(const TScanArgs& Args, TQuarantine& Store, std::FILE* Out,
                         std::FILE* Err) {
  try {
    switch (Args.QuarantineCommand) {
      case TQuarantineCommand::List:
        for (const TQuarantineEntry& Entry : Store.List())
          platform::WriteText(Out, QuarantineListLine(Entry) + "\n");
        break;
      case TQuarantineCommand::Restore: {
        const std::string Restored = Args.RestoreTo.empty()
                                         ? Store.Restore(Args.QuarantineId)
                                         : Store.RestoreTo(Args.QuarantineId, Args.RestoreTo);
        platform::WriteText(Out, VisibleText(RestoredText(Restored)) + "\n");
        break;
      }
      case TQuarantineCommand::Delete:
        Store.Delete(Args.QuarantineId);
        platform::WriteText(Out,
                            "Удалена из карантина запись " + VisibleText(Args.QuarantineId) + "\n");
        break;
      case TQuarantineCommand::None:
        break;
    }
  } catch (const EQuarantineError& Error) {
    // None calls nothing that could throw, so the last branch speaks for Delete.
    const std::string What = Args.QuarantineCommand == TQuarantineCommand::List
                                 ? "карантин не прочитан"
                             : Args.QuarantineCommand == TQuarantineCommand::Restore
                                 ? "запись " + Args.QuarantineId + " не восстановлена"
                                 : "запись " + Args.QuarantineId + " не удалена";
    platform::WriteText(Err, "fqscan: " + VisibleText(What + ": " + Error.what()) + "\n");
    return 2;
  }
  // Buffered output may fail only when it is flushed, so the flush comes before ferror. Status 2
  // can therefore follow a restore or deletion that was itself carried out.
  std::fflush(Out);
  return std::ferror(Out) ? 2 : 0;
}

}  // namespace fq::cli
