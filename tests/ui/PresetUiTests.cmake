lirra_add_test(preset_ui_tests
    ui/PresetBarTest.cpp
    ui/PresetBrowserBadInputTest.cpp
    ui/PresetBrowserTest.cpp
    ui/PresetUiImagesTest.cpp
    ui/PresetUiTesting.h)
