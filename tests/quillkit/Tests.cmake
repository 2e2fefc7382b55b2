quill_add_widget_test(quillkit_tests
    quillkit/BackgroundTest.cpp
    quillkit/DrawingTest.cpp
    quillkit/EditorTest.cpp
    quillkit/GraphGlowTest.cpp
    quillkit/KnobTest.cpp
    quillkit/LookAndFeelTest.cpp
    quillkit/PresetBrowserKitTest.cpp
    quillkit/SwitchesTest.cpp
    quillkit/StripTestLayout.h
    quillkit/TestProcessor.h
    quillkit/TextWidgetsTest.cpp
    quillkit/WidgetTesting.h)

# The kit's tests include nothing of the product (a check of the sources, run once:
# not again under the Windows emulator).
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME widget_test_includes
        COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_CURRENT_LIST_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/IncludeCheck.cmake)
    set_tests_properties(widget_test_includes PROPERTIES LABELS widget_test_includes)
endif()
