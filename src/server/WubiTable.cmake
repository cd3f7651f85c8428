# Writes the wubi codes of single characters from a Rime wubi dictionary (text, code, ...) as
# "character<TAB>code" lines: the table SP_YK_GETPYWB reads.
file(STRINGS "${IN}" lines ENCODING UTF-8 REGEX "^[^\t#][^\t]?[^\t]?[^\t]?\t[a-y]+")
set(out "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^\t]+)\t([a-y]+)")
    string(LENGTH "${CMAKE_MATCH_1}" bytes)
    # One character: up to four bytes of UTF-8.
    if(bytes GREATER 1)
      string(APPEND out "${CMAKE_MATCH_1}\t${CMAKE_MATCH_2}\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${out}")
