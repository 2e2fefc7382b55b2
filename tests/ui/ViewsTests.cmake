lirra_add_test(ui_views_tests
    ui/ChainStripTest.cpp
    ui/ControlViewsTest.cpp
    ui/MetersTest.cpp
    ui/ScopeBackdropTest.cpp
    ui/ScopesTest.cpp
    ui/ViewImagesTest.cpp
    ui/ViewTesting.h)
