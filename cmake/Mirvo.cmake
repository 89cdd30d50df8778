# Shared helpers for the build.

# mirvo_glob(VAR dir...) collects the C++ sources and headers under each dir.
function(mirvo_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# mirvo_test(NAME SOURCES... [LIBS libs...] [SCREENS]) builds one GoogleTest
# executable and registers its cases with CTest. Tests run headless on a
# virtual clock. SCREENS marks screenshot tests: the contact sheet of
# build/screenshots is made after all of them (tests/CMakeLists.txt).
# Suites named *KeyringTest need the system keyring: they are left out here
# and registered with mirvo_keyring_test. Suites named *ChildProcess are the
# measured halves of tests that start them in a child process.
function(mirvo_test name)
  cmake_parse_arguments(T "SCREENS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE mirvo-test-support ${T_LIBS})
  target_compile_definitions(${name} PRIVATE MIRVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(extra)
  if(T_SCREENS)
    set(extra FIXTURES_SETUP screenshots)
  endif()
  # Property values must be single words here: the discovered tests get
  # them as name/value pairs, so a list would split. The build folder is
  # found from the executable's place (<build>/bin).
  gtest_discover_tests(${name}
    TEST_FILTER "-*KeyringTest.*:*ChildProcess.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300 ${extra})
endfunction()

# mirvo_keyring_test(NAME TARGET FILTER) runs the cases of a test executable
# that FILTER selects (a --gtest_filter) as one CTest test, on a session bus
# of its own with a throwaway unlocked keyring in the build tree
# (tests/support/keyring-session); without a session bus it fails, saying why.
function(mirvo_keyring_test name target filter)
  add_test(NAME ${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/keyring-session ${CMAKE_BINARY_DIR}/keyring/${name}
                   $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIRVO_BUILD_DIR=${CMAKE_BINARY_DIR}"
    LABELS keyring TIMEOUT 300)
endfunction()

# --- Module packages ----------------------------------------------------------
# Package signing: the client embeds MIRVO_PACKAGE_PUBLIC_KEY (an Ed25519
# public key, PEM). Left at its default, the build makes a development key
# pair inside the build tree at configure time; a release build points the
# setting at the real public key and packs with the matching private key
# (MIRVO_PACKAGE_SIGNING_KEY), which is never committed.
set(MIRVO_KEY_DIR ${CMAKE_BINARY_DIR}/keys)
set(MIRVO_PACKAGE_PUBLIC_KEY ${MIRVO_KEY_DIR}/package-signing-public.pem CACHE FILEPATH
    "Ed25519 public key (PEM) the client trusts for module packages")
set(MIRVO_PACKAGE_SIGNING_KEY ${MIRVO_KEY_DIR}/package-signing-private.pem CACHE FILEPATH
    "Ed25519 private key (PEM) the build signs packages with")
# The application folder of the build tree: first copies of the modules.
set(MIRVO_APP_DIR ${CMAKE_BINARY_DIR}/app CACHE PATH "Application folder the build fills with first module copies")

if(MIRVO_PACKAGE_SIGNING_KEY STREQUAL "${MIRVO_KEY_DIR}/package-signing-private.pem"
   AND NOT EXISTS ${MIRVO_PACKAGE_SIGNING_KEY})
  find_program(MIRVO_OPENSSL openssl REQUIRED)
  file(MAKE_DIRECTORY ${MIRVO_KEY_DIR})
  execute_process(COMMAND ${MIRVO_OPENSSL} genpkey -algorithm ed25519 -out ${MIRVO_PACKAGE_SIGNING_KEY}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot make the development package signing key")
  endif()
  file(CHMOD ${MIRVO_PACKAGE_SIGNING_KEY} PERMISSIONS OWNER_READ OWNER_WRITE)
  execute_process(COMMAND ${MIRVO_OPENSSL} pkey -in ${MIRVO_PACKAGE_SIGNING_KEY} -pubout
                  -out ${MIRVO_KEY_DIR}/package-signing-public.pem RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot derive the development package public key")
  endif()
  message(STATUS "Made a development package signing key pair in ${MIRVO_KEY_DIR}")
endif()
if(NOT EXISTS ${MIRVO_PACKAGE_PUBLIC_KEY})
  message(FATAL_ERROR "MIRVO_PACKAGE_PUBLIC_KEY: no file ${MIRVO_PACKAGE_PUBLIC_KEY}")
endif()
file(READ ${MIRVO_PACKAGE_PUBLIC_KEY} _mirvo_pub)
string(REPLACE "\n" "\\n" _mirvo_pub "${_mirvo_pub}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/PackagePublicKey.h
     CONTENT "// Generated from MIRVO_PACKAGE_PUBLIC_KEY.\n#define MIRVO_PACKAGE_PUBLIC_KEY_PEM \"${_mirvo_pub}\"\n")

# mirvo_pack_module(<Module> VERSION <v> SOURCE <folder>
#                   [FROM <f> | RESOURCE] [LIBRARY <target>]
#                   [OUTPUT_DIR <dir>] [FIRST_COPY] [OUT_VAR <var>] [TARGET <name>])
# Packs and signs one package at build time (target pack_<Module>_<kind>_<v>):
#   <Module>_full_<v>.zip, <Module>_update_<f>_<v>.zip, or with RESOURCE
#   <Module>_resource_<v>.zip (a resource package carries no code), each with
#   its .sig, into OUTPUT_DIR (default ${CMAKE_BINARY_DIR}/packages/<Module>).
# SOURCE is the module's folder (module file <Module>.json, assets, language
# files, fonts); LIBRARY a module library target, packed as
# lib<Module>_<v>.so and named by swfPath in the module file. FIRST_COPY also
# places the package and its signature into ${MIRVO_APP_DIR}/<Module>/, where
# the client finds its packaged first copy. OUT_VAR receives the package path.
# With MIRVO_PACK_STRIP_DEBUG (on by default) the packed library carries no
# debug sections and no static symbol table, as a package sent to players
# would: the client downloads, unpacks and hashes (before every load) only the
# code and its dynamic symbols. The build's own copy under lib/ keeps them for
# debugging (its build id names it). A FIRST_COPY package stores its library
# uncompressed: it ships inside the application, whose own package compresses
# it, and a first run copies it out instead of inflating it.
option(MIRVO_PACK_STRIP_DEBUG "Pack module libraries without their debug sections" ON)

function(mirvo_pack_module module)
  cmake_parse_arguments(P "RESOURCE;FIRST_COPY" "VERSION;FROM;SOURCE;LIBRARY;OUTPUT_DIR;OUT_VAR;TARGET" "" ${ARGN})
  if(NOT P_SOURCE OR NOT DEFINED P_VERSION)
    message(FATAL_ERROR "mirvo_pack_module(${module}): VERSION and SOURCE are required")
  endif()
  get_filename_component(src ${P_SOURCE} ABSOLUTE)
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${CMAKE_BINARY_DIR}/packages/${module})
  endif()
  set(args --module ${module} --version ${P_VERSION} --source ${src} --key ${MIRVO_PACKAGE_SIGNING_KEY})
  if(P_RESOURCE)
    set(name ${module}_resource_${P_VERSION}.zip)
    list(APPEND args --resource)
  elseif(DEFINED P_FROM)
    set(name ${module}_update_${P_FROM}_${P_VERSION}.zip)
    list(APPEND args --from ${P_FROM})
  else()
    set(name ${module}_full_${P_VERSION}.zip)
  endif()
  set(deps mirvo-pack)
  set(commands)
  if(P_LIBRARY)
    set(library $<TARGET_FILE:${P_LIBRARY}>)
    if(MIRVO_PACK_STRIP_DEBUG AND CMAKE_OBJCOPY)
      # One copy per library and package: two libraries packed under one
      # module name in one folder must not share it.
      set(library ${CMAKE_CURRENT_BINARY_DIR}/packed-libraries/${P_LIBRARY}-${name}.so)
      list(APPEND commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packed-libraries
        COMMAND ${CMAKE_OBJCOPY} --strip-unneeded $<TARGET_FILE:${P_LIBRARY}> ${library})
    endif()
    list(APPEND args --library ${library})
    if(P_FIRST_COPY)
      list(APPEND args --store-library)
    endif()
    list(APPEND deps ${P_LIBRARY})
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${src}/*)
  set(out ${P_OUTPUT_DIR}/${name})
  list(APPEND commands COMMAND $<TARGET_FILE:mirvo-pack> ${args} --output ${out})
  set(outputs ${out} ${out}.sig)
  if(P_FIRST_COPY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRVO_APP_DIR}/${module}
      COMMAND ${CMAKE_COMMAND} -E copy ${out} ${out}.sig ${MIRVO_APP_DIR}/${module}/)
    list(APPEND outputs ${MIRVO_APP_DIR}/${module}/${name} ${MIRVO_APP_DIR}/${module}/${name}.sig)
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${deps} ${inputs} ${MIRVO_PACKAGE_SIGNING_KEY}
                     COMMENT "Packing ${name}" VERBATIM)
  string(REPLACE ".zip" "" tname "pack_${name}")
  if(P_TARGET)
    set(tname ${P_TARGET})
  endif()
  add_custom_target(${tname} ALL DEPENDS ${outputs})
  if(P_OUT_VAR)
    set(${P_OUT_VAR} ${out} PARENT_SCOPE)
  endif()
endfunction()

# --- Placeholder art ----------------------------------------------------------
# mirvo_artgen(<target> MANIFEST <art.json> OUTPUT_DIR <dir> [OUT_VAR <var>])
# Draws the textures and atlases an art manifest lists (see
# tools/artgen/ArtGen.cpp for the format) into OUTPUT_DIR at build time, as
# target <target>. OUT_VAR receives a stamp file to depend on.
function(mirvo_artgen target)
  cmake_parse_arguments(A "" "MANIFEST;OUTPUT_DIR;OUT_VAR" "" ${ARGN})
  if(NOT A_MANIFEST OR NOT A_OUTPUT_DIR)
    message(FATAL_ERROR "mirvo_artgen(${target}): MANIFEST and OUTPUT_DIR are required")
  endif()
  get_filename_component(manifest ${A_MANIFEST} ABSOLUTE)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:mirvo-artgen> --manifest ${manifest} --output ${A_OUTPUT_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS mirvo-artgen ${manifest}
    COMMENT "Drawing placeholder art from ${A_MANIFEST}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  if(A_OUT_VAR)
    set(${A_OUT_VAR} ${stamp} PARENT_SCOPE)
  endif()
endfunction()
