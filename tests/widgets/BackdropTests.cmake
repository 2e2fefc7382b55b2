quill_add_widget_test(backdrop_tests
    widgets/BackdropTest.cpp
    widgets/BackdropTesting.h)
