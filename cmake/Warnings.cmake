# SPDX-License-Identifier: MIT
option(QUORIN_WERROR "Treat compiler warnings as errors" OFF)
set(QUORIN_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

add_library(quorin_warnings INTERFACE)
target_compile_options(quorin_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
    $<$<BOOL:${QUORIN_WERROR}>:-Werror>)

if(QUORIN_SANITIZE)
    add_compile_options(-fsanitize=${QUORIN_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUORIN_SANITIZE})
endif()
