// Calls into foreign code (plug-ins) that may crash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace fq::platform {

// A hardware exception (access violation, illegal instruction, division by zero, ...) that
// ended a guarded call; Code is the system's exception code, what() its text ("0xC0000005").
class TCallFault : public std::runtime_error {
 public:
  explicit TCallFault(std::uint32_t Code) : std::runtime_error(CodeText(Code)), FaultCode(Code) {}
  std::uint32_t Code() const { return FaultCode; }

  static std::string CodeText(std::uint32_t Code) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%08X", static_cast<unsigned>(Code));
    return Text;
  }

 private:
  std::uint32_t FaultCode;
};

// Runs Run(Context). On Windows a hardware exception raised inside it that nothing inside
// handles ends the call there, unwound like an exception, and is thrown as TCallFault. On
// POSIX systems nothing is absorbed: a fault ends the process. C++ exceptions pass unchanged.
void RunGuarded(void (*Run)(void* Context), void* Context);

// Call() under RunGuarded; returns what it returns. Call is a function pointer or a small lambda.
template <typename TCall>
auto CallGuarded(TCall Call) -> decltype(Call()) {
  using TResult = decltype(Call());
  if constexpr (std::is_void_v<TResult>) {
    RunGuarded([](void* Context) { (*static_cast<TCall*>(Context))(); }, &Call);
  } else {
    std::pair<TCall*, TResult> State{&Call, TResult{}};
    RunGuarded(
        [](void* Context) {
          auto& [Run, Result] = *static_cast<decltype(State)*>(Context);
          Result = (*Run)();
        },
        &State);
    return State.second;
  }
}

}  // namespace fq::platform
