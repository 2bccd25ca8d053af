# The portable ZIP a Windows user downloads: "cpack -G ZIP" in the build folder gives
# FerroQuill-<version>-win64.zip with ferroquill.exe (the desktop program) and its Help.htm,
# fqscan.exe, fqsig.exe, DataBases\main.av, an empty ModulesAPI\ for plug-in DLLs, and the
# README.
install(TARGETS fqscan fqsig RUNTIME DESTINATION .)
if(TARGET ferroquill)
  install(TARGETS ferroquill RUNTIME DESTINATION .)
  install(FILES ${FQ_PROGRAM_DIR}/Help.htm DESTINATION .)
endif()
install(FILES ${FQ_PROGRAM_DIR}/DataBases/main.av DESTINATION DataBases)
install(DIRECTORY DESTINATION ModulesAPI)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME FerroQuill)
set(CPACK_PACKAGE_FILE_NAME FerroQuill-${PROJECT_VERSION}-win64)
include(CPack)
