# The labels' TrueType font as the web build ships it: the default font (Debian's fonts-wqy-microhei, 5 MB) cut
# down to the characters of the string tables and printable ASCII (tools/subset_font.py), some 40 kB. Both builds
# make it: the web build packs it where the full font would be, the desktop build's tests check that it draws
# every text as the full font does.
set(PLUMTARN_LABEL_FONT_SOURCE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(PLUMTARN_LABEL_FONT ${CMAKE_BINARY_DIR}/fonts/wqy-microhei.ttc)
file(GLOB PLUMTARN_STRING_TABLES ${CMAKE_SOURCE_DIR}/resources/Data/*/String*.txt)
add_custom_command(OUTPUT ${PLUMTARN_LABEL_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/subset_font.py ${PLUMTARN_LABEL_FONT_SOURCE}
    ${PLUMTARN_LABEL_FONT} ${PLUMTARN_STRING_TABLES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/subset_font.py ${PLUMTARN_STRING_TABLES}
  COMMENT "Cutting the labels' font down to the characters the game draws"
  VERBATIM)
add_custom_target(label_font DEPENDS ${PLUMTARN_LABEL_FONT})
