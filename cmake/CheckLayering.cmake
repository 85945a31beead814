# cmake -DQV_SOURCE_DIR=<tree> -P CheckLayering.cmake
# Fails when a file includes a header of a folder above its own. The layers, bottom to top; a folder
# may include its own headers and those of the folders before it. A folder not named here is not
# checked, and an include of one fails, so that a new folder has to take its place in the order.
set(QV_LAYERS
    platform/os core platform/sound platform/inet platform/zip platform/serial platform/net platform/callbook
    platform/vcl engine logapi datafiles components datawin rig refdata stats sat maps entry cluster exchange
    labels contest contestapp shell)

if(NOT QV_SOURCE_DIR)
    message(FATAL_ERROR "QV_SOURCE_DIR is not set")
endif()

# The layer of a path relative to the tree: the platform interfaces are layers of their own.
function(qv_layer_of path out)
    string(REGEX MATCH "^platform/[^/]+" _layer "${path}")
    if(NOT _layer)
        string(REGEX MATCH "^[^/]+" _layer "${path}")
    endif()
    set(${out} "${_layer}" PARENT_SCOPE)
endfunction()

set(_faults 0)
set(_checked 0)
foreach(_layer IN LISTS QV_LAYERS)
    if(NOT IS_DIRECTORY "${QV_SOURCE_DIR}/${_layer}")
        continue()
    endif()
    list(FIND QV_LAYERS ${_layer} _rank)
    file(GLOB_RECURSE _files RELATIVE "${QV_SOURCE_DIR}" "${QV_SOURCE_DIR}/${_layer}/*.h"
         "${QV_SOURCE_DIR}/${_layer}/*.cpp")
    foreach(_file IN LISTS _files)
        math(EXPR _checked "${_checked} + 1")
        file(STRINGS "${QV_SOURCE_DIR}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
        foreach(_line IN LISTS _includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" _target "${_line}")
            qv_layer_of("${_target}" _to)
            if(_to STREQUAL _layer OR NOT IS_DIRECTORY "${QV_SOURCE_DIR}/${_to}")
                continue() # its own folder, or a path relative to the file
            endif()
            list(FIND QV_LAYERS ${_to} _toRank)
            if(_toRank EQUAL -1)
                message(NOTICE "${_file} includes ${_target}: ${_to} has no place in the layers")
                math(EXPR _faults "${_faults} + 1")
            elseif(_toRank GREATER _rank)
                message(NOTICE "${_file} includes ${_target}: ${_to} is above ${_layer}")
                math(EXPR _faults "${_faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(_faults GREATER 0)
    message(FATAL_ERROR "${_faults} include(s) run up the layers")
endif()
message(STATUS "${_checked} files, every include points down")
