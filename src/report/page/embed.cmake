# Writes the header that holds the page's script and style, run by the build
# whenever either changes (cmake -P, with SCRIPT, STYLE and OUTPUT). Each file becomes its bytes and the hash that the page's content
# security policy names it by. A file that could end the element it is put
# in, or open a comment there, stops the build: the page writes each as it is.

# The base64 of a SHA-256 given in hex, as a content security policy names it.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} chunk)
    # Pad the last group to three bytes; its missing bytes become "=".
    set(padding 0)
    while(take LESS 6)
      string(APPEND chunk "00")
      math(EXPR take "${take} + 2")
      math(EXPR padding "${padding} + 1")
    endwhile()
    math(EXPR bits "0x${chunk}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 letter)
      string(APPEND result "${letter}")
    endforeach()
    if(padding GREATER 0)
      string(LENGTH "${result}" size)
      math(EXPR keep "${size} - ${padding}")
      string(SUBSTRING "${result}" 0 ${keep} result)
      foreach(i RANGE 1 ${padding})
        string(APPEND result "=")
      endforeach()
    endif()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(header "// Made by the build from the page's script and style (embed.cmake); not to be edited.\n")
string(APPEND header "#pragma once\n\n#include <string_view>\n\nnamespace report::page_assets {\n")
foreach(name Script Style)
  string(TOUPPER "${name}" variable)
  set(file "${${variable}}")
  file(READ "${file}" text)
  string(TOLOWER "${text}" lowered)
  string(FIND "${lowered}" "</" closing)
  string(FIND "${lowered}" "<!--" comment)
  if(NOT closing EQUAL -1 OR NOT comment EQUAL -1)
    message(FATAL_ERROR "${file} holds \"</\" or \"<!--\", which would end the page's element early")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," listed "${hex}")
  # A line break every 16 bytes keeps the header readable by a compiler's
  # diagnostics.
  string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " listed "${listed}")
  file(SHA256 "${file}" sha)
  hex_to_base64("${sha}" base64)
  string(APPEND header
    "\ninline constexpr char k${name}Bytes[] = {\n    ${listed}'\\0'};\n"
    "inline constexpr std::string_view k${name}(k${name}Bytes, ${bytes});\n"
    "inline constexpr std::string_view k${name}Hash = \"sha256-${base64}\";\n")
endforeach()
string(APPEND header "\n}  // namespace report::page_assets\n")

# Written only when it changes, so that what includes it is not rebuilt for
# nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL header)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
