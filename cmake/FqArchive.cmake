# fq::archive: libarchive, with the compressors it reads and writes through (zlib, bzip2, liblzma,
# zstd, lz4). On Linux Debian's libarchive-dev. On Windows the static libraries that
# scripts/build-mingw-deps.sh cross-builds from Debian's source packages into FQ_MINGW_DEPS, and
# the static zlib of Debian's libz-mingw-w64-dev: nothing of it has to sit beside a program.
add_library(fq_archive INTERFACE)
add_library(fq::archive ALIAS fq_archive)
if(WIN32)
  # The script's default prefix, or the one it was given in the environment.
  set(prefix ${CMAKE_SOURCE_DIR}/build/mingw-deps)
  if(DEFINED ENV{FQ_MINGW_DEPS})
    set(prefix $ENV{FQ_MINGW_DEPS})
  endif()
  set(FQ_MINGW_DEPS ${prefix} CACHE PATH
      "Static MinGW-w64 libraries made by scripts/build-mingw-deps.sh")
  if(NOT EXISTS ${FQ_MINGW_DEPS}/stamp)
    message(FATAL_ERROR "No MinGW-w64 build of libarchive in ${FQ_MINGW_DEPS}: run "
                        "scripts/build-mingw-deps.sh (or set FQ_MINGW_DEPS to its prefix)")
  endif()
  # The import library libz.dll.a lies beside it: name the static one.
  find_library(FQ_MINGW_ZLIB NAMES libz.a REQUIRED)
  # Each library before the ones it calls. advapi32: libarchive's digests and random numbers
  # (CryptoAPI).
  set(libs archive zstd lz4 lzma bz2)
  list(TRANSFORM libs PREPEND ${FQ_MINGW_DEPS}/lib/lib)
  list(TRANSFORM libs APPEND .a)
  target_include_directories(fq_archive SYSTEM INTERFACE ${FQ_MINGW_DEPS}/include)
  target_compile_definitions(fq_archive INTERFACE LIBARCHIVE_STATIC)
  target_link_libraries(fq_archive INTERFACE ${libs} ${FQ_MINGW_ZLIB} advapi32)
else()
  find_package(LibArchive REQUIRED)
  target_link_libraries(fq_archive INTERFACE LibArchive::LibArchive)
endif()
