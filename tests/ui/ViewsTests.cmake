lirra_add_test(ui_views_tests
    ui/ControlViewsTest.cpp
    ui/ViewImagesTest.cpp
    ui/ViewTesting.h)
