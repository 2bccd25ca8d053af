// The guard is a frame-based exception handler, as the compilers that have __try/__except
// install one: MinGW's GCC has neither, so the handler is named for one small function with the
// assembler's .seh_handler. Being a frame handler, it sees only what every frame inside the call
// declined (a plug-in's own __except still gets its exceptions first), and its unwinding is the
// system's own (RtlUnwindEx), so the thread goes on with consistent state.
#include "fqGuardedCall.h"

#include <windows.h>

namespace {

bool IsHardwareFault(DWORD Code) {
  switch (Code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:  // C++ exceptions, breakpoints, and a stack overflow, after which no code can run
      return false;
  }
}

}  // namespace

// The handler of RunUnderGuard's frame. On a hardware fault it unwinds the frames inside the
// call and resumes RunUnderGuard where the call returns (ControlPc), with the exception code as
// the call's result.
extern "C" EXCEPTION_DISPOSITION FqGuardedCallHandler(EXCEPTION_RECORD* Record,
                                                      void* EstablisherFrame, CONTEXT* Context,
                                                      DISPATCHER_CONTEXT* Dispatch) {
  if ((Record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
      !IsHardwareFault(Record->ExceptionCode))
    return ExceptionContinueSearch;
  ::RtlUnwindEx(EstablisherFrame, reinterpret_cast<void*>(Dispatch->ControlPc), Record,
                reinterpret_cast<void*>(static_cast<ULONG_PTR>(Record->ExceptionCode)), Context,
                Dispatch->HistoryTable);
  return ExceptionContinueSearch;  // not reached: RtlUnwindEx resumes RunUnderGuard
}

namespace fq::platform {
namespace {

struct TGuardedRun {
  void (*Run)(void* Context);
  void* Context;
};

DWORD RunAndSucceed(void* Argument) {
  const TGuardedRun& Guarded = *static_cast<TGuardedRun*>(Argument);
  Guarded.Run(Guarded.Context);
  return 0;
}

// 0 when Run returned (or a C++ exception left it), else the code of the fault that ended it.
// noipa: not inlined, so the handler covers exactly this frame, and the compiler may not assume
// the result of the call is RunAndSucceed's 0 (the handler makes it the code). The nop keeps the
// call from becoming a jump, which would leave no frame to resume.
__attribute__((noipa)) DWORD RunUnderGuard(DWORD (*Run)(void*), void* Argument) {
  asm volatile(".seh_handler FqGuardedCallHandler, @except");
  const DWORD Code = Run(Argument);
  asm volatile("nop");
  return Code;
}

}  // namespace

void RunGuarded(void (*Run)(void* Context), void* Context) {
  TGuardedRun Guarded{Run, Context};
  if (const DWORD Code = RunUnderGuard(RunAndSucceed, &Guarded); Code != 0) throw TCallFault(Code);
}

}  // namespace fq::platform
