# vlm_write_link_graph(FILE): writes every library and program defined under
# src/ with the targets it links (public, private and interface links alike)
# as a CMake script for tests/layers/CheckLayers.cmake. Called once all
# directories are read, so that links added from other folders count too.

function(vlm_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vlm_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vlm_write_link_graph file)
  vlm_collect_targets(${CMAKE_SOURCE_DIR} all)
  set(text "# Written by cmake/LinkGraph.cmake at configure time.\n")
  set(names)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    # Object libraries are left out: Qt makes its resources into them.
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$"
       OR NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/src(/|$)")
      continue()
    endif()
    set(links)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${t} ${prop})
      if(items)
        # A static library's private links reach its users as $<LINK_ONLY:x>.
        string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" items "${items}")
        list(APPEND links ${items})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES links)
    list(APPEND names ${t})
    string(APPEND text "set(\"LINKS_${t}\" \"${links}\")\n")
  endforeach()
  string(APPEND text "set(TARGETS \"${names}\")\n")
  file(WRITE ${file} "${text}")
endfunction()
