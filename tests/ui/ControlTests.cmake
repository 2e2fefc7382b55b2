lirra_add_test(ui_control_tests
    ui/EditorTesting.cpp
    ui/EditorTesting.h
    ui/EditorFineControlTest.cpp
    ui/EditorRunningValuesTest.cpp
    ui/EditorTooltipsTest.cpp
    ui/EditorUndoTest.cpp)
