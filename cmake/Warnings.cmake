# Compiler flags shared by every target.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(QV_WERROR)
    add_compile_options(-Werror)
endif()
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
