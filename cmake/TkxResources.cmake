# Module resources from a resource list, generated at build time.
#
#   tkx_add_resources(<target> <list file>)
#
# The list has one resource a line: its type, its name or "#id", and its file (relative to the
# list's folder), separated by blanks; empty lines and lines starting with ';' are skipped.
#   DIB   #128     res/overview.bmp
#   JPEG  SPLASH   res/splash.jpg
# The generated source registers the bytes for the program's own module at static
# initialisation (platform/base/Resources.h), so add it to an executable (a static library
# drops an object file that nothing refers to).

set(TKX_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Reads the list into three parallel lists in the caller's scope.
function(tkx_read_resource_list list types names files)
  get_filename_component(base ${list} DIRECTORY)
  file(STRINGS ${list} lines)
  set(t "")
  set(n "")
  set(f "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^;")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 3)
      message(FATAL_ERROR "${list}: a resource line needs a type, a name and a file: ${line}")
    endif()
    list(GET fields 0 type)
    list(GET fields 1 name)
    list(GET fields 2 path)
    if(NOT IS_ABSOLUTE ${path})
      set(path ${base}/${path})
    endif()
    list(APPEND t ${type})
    list(APPEND n ${name})
    list(APPEND f ${path})
  endforeach()
  set(${types} ${t} PARENT_SCOPE)
  set(${names} ${n} PARENT_SCOPE)
  set(${files} ${f} PARENT_SCOPE)
endfunction()

function(tkx_add_resources target list)
  get_filename_component(list ${list} ABSOLUTE)
  tkx_read_resource_list(${list} types names files)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DTKX_RES_LIST=${list} -DTKX_RES_OUT=${out} -P ${TKX_RESOURCES_SCRIPT}
    DEPENDS ${list} ${files} ${TKX_RESOURCES_SCRIPT}
    COMMENT "Resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE platform_base)
endfunction()

# User-interface resources from a resource source (platform/ui/resources/ResourceCompiler.h),
# compiled at build time by tkx_rc into a table registered like the list's:
#
#   tkx_add_ui_resources(<target> <source file>)
#
# Every file in the source's folder is a dependency (its icons and bitmaps among them).
function(tkx_add_ui_resources target source)
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(folder ${source} DIRECTORY)
  if(NOT TARGET tkx_rc)
    add_executable(tkx_rc ${PROJECT_SOURCE_DIR}/platform/ui/resources/tool/ResourceCompilerMain.cc)
    target_link_libraries(tkx_rc PRIVATE platform_ui)
    target_compile_options(tkx_rc PRIVATE ${TKX_WARNINGS})
    if(TKX_FUZZ_BUILD)
      target_link_options(tkx_rc PRIVATE ${TKX_SAN_FLAGS})
    endif()
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  string(MAKE_C_IDENTIFIER "${target}" name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_ui_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND tkx_rc ${source} ${out}
    DEPENDS ${inputs} tkx_rc
    COMMENT "User-interface resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE platform_base)
endfunction()

# Script mode: writes the source for one list.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TKX_RES_LIST)
  tkx_read_resource_list(${TKX_RES_LIST} types names files)
  set(src "// Generated from ${TKX_RES_LIST}: resources of the program's own module.\n")
  string(APPEND src "#include \"platform/base/Resources.h\"\n\nnamespace {\n\n")
  set(entries "")
  set(index 0)
  foreach(path IN LISTS files)
    list(GET types ${index} type)
    list(GET names ${index} name)
    file(READ ${path} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
      set(bytes "0")
    else()
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
      string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
    endif()
    string(APPEND src "const unsigned char kData${index}[] = {\n${bytes}};\n\n")
    string(APPEND entries "    {\"${type}\", \"${name}\", kData${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    string(APPEND src "}  // namespace\n")
  else()
    string(APPEND src "const tkx::resources::Entry kEntries[] = {\n${entries}};\n\n")
    string(APPEND src "const tkx::resources::Registrar kRegistrar(kEntries, sizeof kEntries / sizeof kEntries[0]);\n\n")
    string(APPEND src "}  // namespace\n")
  endif()
  file(WRITE ${TKX_RES_OUT}.tmp "${src}")
  file(RENAME ${TKX_RES_OUT}.tmp ${TKX_RES_OUT})
endif()
