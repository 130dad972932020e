# Loki, cross-built from Debian's sources by scripts/install-deps.sh.
set(loki_root ${BRACKWEN_DEPS_DIR}/loki)
if(NOT EXISTS ${loki_root}/lib/libloki.a)
  message(FATAL_ERROR "Loki is missing under ${loki_root}: run scripts/install-deps.sh")
endif()
add_library(loki STATIC IMPORTED GLOBAL)
set_target_properties(loki PROPERTIES
  IMPORTED_LOCATION ${loki_root}/lib/libloki.a
  INTERFACE_INCLUDE_DIRECTORIES ${loki_root}/include
  INTERFACE_COMPILE_DEFINITIONS LOKI_CLASS_LEVEL_THREADING)
