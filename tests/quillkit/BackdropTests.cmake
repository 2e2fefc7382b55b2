quill_add_widget_test(backdrop_tests
    quillkit/BackdropTest.cpp
    quillkit/BackdropTesting.h)
