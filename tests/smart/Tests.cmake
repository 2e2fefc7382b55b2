# Test executables of this area: lirra_add_test(name sources...)
