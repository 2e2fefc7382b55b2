target_sources(lirra_editor PRIVATE
    widgets/DisplayFont.cpp
    widgets/DisplayFont.h
    widgets/Drawing.cpp
    widgets/Drawing.h
    widgets/FieldLook.cpp
    widgets/FieldLook.h
    widgets/Palette.h
    widgets/ParameterValue.cpp
    widgets/ParameterValue.h
    widgets/QuillmereCaption.cpp
    widgets/QuillmereCaption.h
    widgets/QuillmereLookAndFeel.cpp
    widgets/QuillmereLookAndFeel.h
    widgets/QuillmereParameterDisplay.cpp
    widgets/QuillmereParameterDisplay.h
    widgets/QuillmereTextButton.cpp
    widgets/QuillmereTextButton.h
    widgets/Widgets.h)
target_link_libraries(lirra_editor PRIVATE quill_fonts)
