lirra_add_test(ui_learn_tests
    ui/LearnBarTest.cpp
    ui/LearnImagesTest.cpp
    ui/LearnPanelTest.cpp
    ui/LearnReferenceUiTest.cpp
    ui/LearnTesting.cpp
    ui/LearnTesting.h
    ui/LearnWorkflowTest.cpp)
