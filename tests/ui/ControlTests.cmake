lirra_add_test(ui_control_tests
    ui/EditorTesting.cpp
    ui/EditorTesting.h
    ui/EditorUndoTest.cpp)
