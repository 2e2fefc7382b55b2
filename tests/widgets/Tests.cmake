quill_add_widget_test(widgets_tests
    widgets/BackgroundTest.cpp
    widgets/DrawingTest.cpp
    widgets/EditorTest.cpp
    widgets/GraphGlowTest.cpp
    widgets/KnobTest.cpp
    widgets/LookAndFeelTest.cpp
    widgets/PresetBrowserKitTest.cpp
    widgets/SwitchesTest.cpp
    widgets/StripTestLayout.h
    widgets/TestProcessor.h
    widgets/TextWidgetsTest.cpp
    widgets/WidgetTesting.h)

# The kit's tests include nothing of the product (a check of the sources, run once:
# not again under the Windows emulator).
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME widget_test_includes
        COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_CURRENT_LIST_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/IncludeCheck.cmake)
    set_tests_properties(widget_test_includes PROPERTIES LABELS widget_test_includes)
endif()
