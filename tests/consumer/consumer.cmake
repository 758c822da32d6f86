cmake_minimum_required(VERSION 3.25)

# Installs the build in BUILD_DIR into a fresh prefix under WORK_DIR, checks
# the installed library, then configures, builds and runs the project in
# PROJECT_DIR against the installed package only.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "Failed (${status}): ${command}")
    endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

set(config_args "")
if(BUILD_TYPE)
    set(config_args --config ${BUILD_TYPE})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})

file(GLOB library LIST_DIRECTORIES false ${prefix}/lib*/libOrvane6Velloram.so.*.*.*)
if(NOT library)
    message(FATAL_ERROR "libOrvane6Velloram was not installed under ${prefix}")
endif()

# Only Qt, the zlib Qt Core links, and the C and C++ runtimes may be linked. The OpenGL libraries come
# with Qt6::Gui's link interface; they stay listed in sanitizer builds, which
# link without --as-needed.
execute_process(COMMAND ${READELF} -d ${library} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" entry "${entry}")
    if(NOT entry MATCHES "^(libQt6[A-Za-z]+|libz|libc|libm|libstdc\\+\\+|libgcc_s|libasan|libubsan|libGLX|libOpenGL|ld-linux[-a-z0-9_]*)\\.so")
        list(APPEND unexpected_libraries ${entry})
    endif()
endforeach()
if(unexpected_libraries)
    message(FATAL_ERROR "libOrvane6Velloram links more than Qt: ${unexpected_libraries}")
endif()

# Every exported symbol of the library's namespace belongs to a class,
# namespace or function that an installed header exports.
file(GLOB headers ${prefix}/include/Velloram/*.h)
set(public_names "")
foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(REGEX MATCHALL "(class|struct) VELLORAM_EXPORT [A-Za-z_][A-Za-z0-9_]*" found "${text}")
    string(REGEX MATCHALL "namespace [A-Za-z_][A-Za-z0-9_]*" namespaces "${text}")
    string(REGEX MATCHALL "VELLORAM_EXPORT [^;{(]*[ *&](operator[^ (]+|[A-Za-z_][A-Za-z0-9_]*) *\\(" functions "${text}")
    foreach(item IN LISTS found namespaces functions)
        string(REGEX REPLACE " *\\($" "" item "${item}")
        string(REGEX REPLACE ".*[ *&]" "" item "${item}")
        list(APPEND public_names ${item})
    endforeach()
endforeach()

execute_process(COMMAND ${NM} -D -C --defined-only ${library} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# Brackets would group list elements; demangled names carry them ("[abi:cxx11]").
string(REPLACE "[" "<" symbols "${symbols}")
string(REPLACE "]" ">" symbols "${symbols}")
string(REPLACE ";" "," symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
set(stray_symbols "")
foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^[0-9a-f]+ [A-Za-z] (.*)$")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^(vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable) for " "" name "${name}")
    string(REGEX REPLACE "^(non-virtual |virtual )?thunk to " "" name "${name}")
    if(name MATCHES "^Velloram::(operator[^ (]+|[A-Za-z_][A-Za-z0-9_]*)")
        if(NOT CMAKE_MATCH_1 IN_LIST public_names)
            string(APPEND stray_symbols "  ${name}\n")
        endif()
    endif()
endforeach()
if(stray_symbols)
    message(FATAL_ERROR "libOrvane6Velloram exports symbols outside its public API:\n${stray_symbols}")
endif()

# The installed tool runs from this prefix without help: it finds the
# library through its own RUNPATH.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${prefix}/bin/velloram --version
    RESULT_VARIABLE status OUTPUT_VARIABLE version_output ERROR_VARIABLE version_error)
if(NOT status EQUAL 0 OR NOT version_output MATCHES "^velloram ")
    message(FATAL_ERROR "The installed velloram does not run (${status}): ${version_output}${version_error}")
endif()

# Every file the installed qmldir names is installed next to it.
file(GLOB_RECURSE qmldir_files ${prefix}/qmldir)
if(NOT qmldir_files)
    message(FATAL_ERROR "No velloqml module was installed under ${prefix}")
endif()
foreach(qmldir IN LISTS qmldir_files)
    get_filename_component(module_dir ${qmldir} DIRECTORY)
    file(STRINGS ${qmldir} typeinfo REGEX "^typeinfo ")
    foreach(line IN LISTS typeinfo)
        string(REGEX REPLACE "^typeinfo " "" name "${line}")
        if(NOT EXISTS ${module_dir}/${name})
            message(FATAL_ERROR "${qmldir} names ${name}, which is not installed")
        endif()
    endforeach()
endforeach()

set(configure_args
    -S ${PROJECT_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCONSUMER_DATA=${CONSUMER_DATA})
if(SANITIZE)
    # An instrumented library needs an instrumented program to load it.
    list(APPEND configure_args
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer"
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
endif()
run(${CMAKE_COMMAND} ${configure_args})

# The package must come from the fresh prefix, not from the build tree or
# anything installed on the machine.
file(STRINGS ${consumer_build}/CMakeCache.txt package_dir REGEX "^Orvane6Velloram_DIR:")
string(REGEX REPLACE "^[^=]*=" "" package_dir "${package_dir}")
file(REAL_PATH ${prefix} real_prefix)
file(REAL_PATH ${package_dir} real_package_dir)
string(FIND "${real_package_dir}" "${real_prefix}/" position)
if(NOT position EQUAL 0)
    message(FATAL_ERROR "Orvane6Velloram was found in ${package_dir}, not under ${prefix}")
endif()

run(${CMAKE_COMMAND} --build ${consumer_build} ${config_args})
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${consumer_build}/tst_consumer)
