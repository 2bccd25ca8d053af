# FQ_SANITIZE: empty, "address" (AddressSanitizer + UndefinedBehaviorSanitizer) or "thread".
set(FQ_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")
if(FQ_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(FQ_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT FQ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "FQ_SANITIZE must be empty, address or thread")
endif()

# FQ_BUILD_FUZZ: libFuzzer targets under tests/fuzz. Every library is built with the fuzzer's
# coverage hooks; only the targets link its driver. Needs clang.
option(FQ_BUILD_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(FQ_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FQ_BUILD_FUZZ needs clang (the fuzz preset sets it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
