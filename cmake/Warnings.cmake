# Compiler flags shared by every target.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(QV_WERROR)
    add_compile_options(-Werror)
endif()
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
# GCC leaves float-to-integer overflow out of -fsanitize=undefined. The folders whose arithmetic turns
# computed values into integers (orbits, cluster spots) check it in the sanitizer build:
# qv_check_float_casts(<target>).
function(qv_check_float_casts target)
    if(QV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=float-cast-overflow
                                                 -fno-sanitize-recover=float-cast-overflow)
    endif()
endfunction()
# GCC 12 at -O2/-O3 reports overlaps and overflows inside std::string concatenation that cannot
# happen (its libstdc++ inlining); the sanitizer builds check the real thing.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo>:-Wno-restrict>
                        $<$<CONFIG:Release,RelWithDebInfo>:-Wno-stringop-overflow>)
endif()
