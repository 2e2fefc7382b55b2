# Fails when a widget test includes a header of a product folder: the kit's tests see
# the kit, the framework and the test support only (the link line holds them to the
# kit and the framework; this catches an include of header-only product code too).
#
#   cmake -DDIR=<folder of the widget tests> -P IncludeCheck.cmake
file(GLOB sources "${DIR}/*.cpp" "${DIR}/*.h")
if(NOT sources)
    message(FATAL_ERROR "no widget test sources in ${DIR}")
endif()
set(faults 0)
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "#[ \t]*include[ \t]*\"(pluginframework|quillkit|support)/")
            message("${source}: ${line}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) of product code in the widget tests")
endif()
