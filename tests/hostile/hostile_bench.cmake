# Included by bench/: the timing of the hostile inputs, on the inputs the test uses.
add_executable(hostile_bench ${CMAKE_SOURCE_DIR}/bench/hostile_bench.cpp)
target_link_libraries(hostile_bench PRIVATE Orvane6::Velloram Qt6::Core)
target_compile_definitions(hostile_bench PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    VELLORAM_HOSTILE_DATA="${CMAKE_SOURCE_DIR}/tests/hostile/data")
