# quib_common: the flags every target of the project shares. Included by the main build and
# by the Windows capture host that tests/windows builds with MinGW-w64 as a project of its own.
add_library(quib_common INTERFACE)
target_compile_features(quib_common INTERFACE cxx_std_20)
target_compile_definitions(quib_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_KEYWORDS
  QUIB_VERSION_TEXT="${QUIB_VERSION_TEXT}"
  $<$<PLATFORM_ID:Windows>:UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN>)
# Compiler flags only: the resource compiler (rc, windres) takes none of them.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quib_common INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)
elseif(MSVC)
  target_compile_options(quib_common INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:/W4 /permissive- /utf-8>)
endif()
# The fuzz build instruments everything it compiles (the codec above all) for libFuzzer;
# only the fuzz targets themselves link libFuzzer's main.
if(QUIB_FUZZ)
  target_compile_options(quib_common INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quib_common INTERFACE -fsanitize=address,undefined)
endif()
