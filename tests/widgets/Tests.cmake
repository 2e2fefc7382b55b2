lirra_add_test(widgets_tests
    widgets/DrawingTest.cpp)
