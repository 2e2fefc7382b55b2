# Test executables of this area: lirra_add_test(name sources...)
lirra_add_test(preset_tests
    presets/PresetFormatTest.cpp
    presets/PresetFilesTest.cpp
    presets/FactoryPresetsTest.cpp
    presets/PresetManagerTest.cpp
    presets/PresetLibraryTest.cpp
    presets/PresetLocationsTest.cpp
    presets/HostileFilesTest.cpp
    presets/SharedLibraryTest.cpp
    presets/PresetTestSupport.h)
lirra_add_test(ab_tests
    presets/AbSnapshotTest.cpp
    presets/PresetTestSupport.h)
