# fq::archive: libarchive for the engine's container readers.
find_package(LibArchive REQUIRED)
add_library(fq_archive INTERFACE)
add_library(fq::archive ALIAS fq_archive)
target_link_libraries(fq_archive INTERFACE LibArchive::LibArchive)
