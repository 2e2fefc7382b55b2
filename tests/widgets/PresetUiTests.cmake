lirra_add_test(preset_ui_tests
    widgets/PresetBarTest.cpp
    widgets/PresetBrowserBadInputTest.cpp
    widgets/PresetBrowserTest.cpp
    widgets/PresetUiImagesTest.cpp
    widgets/PresetUiTesting.h)
