lirra_add_test(ui_views_tests
    ui/ChainStripTest.cpp
    ui/ControlViewsTest.cpp
    ui/MetersTest.cpp
    ui/ScopesTest.cpp
    ui/RepaintAreaLog.h
    ui/ViewImagesTest.cpp
    ui/ViewTesting.h)
