target_sources(lirra_editor PRIVATE
    widgets/DisplayFont.cpp
    widgets/DisplayFont.h
    widgets/Drawing.cpp
    widgets/Drawing.h
    widgets/Palette.h
    widgets/ParameterValue.cpp
    widgets/ParameterValue.h
    widgets/Widgets.h)
target_link_libraries(lirra_editor PRIVATE quill_fonts)
