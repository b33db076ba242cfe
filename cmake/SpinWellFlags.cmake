# One place for the flags every target of the project builds with.
add_library(spinwell_flags INTERFACE)
target_compile_features(spinwell_flags INTERFACE cxx_std_20)
target_compile_options(spinwell_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${SPINWELL_WERROR}>:-Werror>)
target_compile_definitions(spinwell_flags INTERFACE
  QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
if(SPINWELL_SANITIZE)
  target_compile_options(spinwell_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(spinwell_flags INTERFACE -fsanitize=address,undefined)
endif()
