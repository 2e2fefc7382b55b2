lirra_add_test(parameter_tests
    framework/ParameterTextTest.cpp)
