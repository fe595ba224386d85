# quib_codec: the message bus's values and their standard binary encoding. Plain C++ without
# Qt, so that the engine, the fuzz targets and the Windows capture host (MinGW-w64) link the
# same library. Needs quib_common.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _quib_root)
add_library(quib_codec STATIC
  "${_quib_root}/zembrix/encodable_value.h"
  "${_quib_root}/zembrix/standard_codec.cpp"
  "${_quib_root}/zembrix/standard_codec.h")
target_include_directories(quib_codec PUBLIC "${_quib_root}")
target_link_libraries(quib_codec PUBLIC quib_common)
# No Qt here, so nothing for moc to scan.
set_target_properties(quib_codec PROPERTIES AUTOMOC OFF)
