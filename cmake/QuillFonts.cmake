# The editor's serif, embedded at build time from Debian's fonts-texgyre package
# (TeX Gyre Pagella, GUST Font Licence), for machines that have none of the
# preferred faces. The repository holds no font file.
find_path(QUILL_PAGELLA_DIR texgyrepagella-regular.otf
    PATHS /usr/share/texmf/fonts/opentype/public/tex-gyre
          /usr/share/fonts/opentype/tex-gyre
          /usr/share/fonts/opentype/texgyre
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUILL_PAGELLA_DIR)
    message(FATAL_ERROR "TeX Gyre Pagella not found: install Debian's fonts-texgyre (scripts/setup.sh does)")
endif()

juce_add_binary_data(quill_fonts
    NAMESPACE QuillFonts
    HEADER_NAME QuillFonts.h
    SOURCES
        ${QUILL_PAGELLA_DIR}/texgyrepagella-regular.otf
        ${QUILL_PAGELLA_DIR}/texgyrepagella-bold.otf
        ${QUILL_PAGELLA_DIR}/texgyrepagella-italic.otf
        ${QUILL_PAGELLA_DIR}/texgyrepagella-bolditalic.otf)
set_target_properties(quill_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
