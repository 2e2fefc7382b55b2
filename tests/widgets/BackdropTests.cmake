lirra_add_test(backdrop_tests
    widgets/BackdropTest.cpp)
