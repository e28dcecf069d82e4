# Build-time aids that change no result: a compiler cache when one is
# installed, precompiled headers for the targets that include much of Qt,
# unity builds of the test programs, debug information cut to line tables,
# and lld for linking when it is installed. Each can be switched off for a
# build that needs it (VELMORA_UNITY=OFF finds a clash, VELMORA_LINE_TABLES=OFF
# keeps the variables for a debugger).

option(VELMORA_CCACHE "Compile through ccache when it is installed" ON)
option(VELMORA_PCH "Precompile the Qt and test framework headers of the Qt-heavy targets" ON)
option(VELMORA_UNITY "Compile each test program from a few combined sources" ON)
option(VELMORA_LINE_TABLES "Keep only functions and line numbers as debug information" ON)
option(VELMORA_LLD "Link with lld when it is installed" ON)

# Full debug information is a third of the compile time; stack traces of
# failing tests and sanitizer reports need only the lines.
if(VELMORA_LINE_TABLES)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# GNU ld takes three times as long for the many test programs.
if(VELMORA_LLD)
  find_program(VELMORA_LLD_PROGRAM ld.lld)
  if(VELMORA_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(VELMORA_CCACHE)
  find_program(VELMORA_CCACHE_PROGRAM ccache)
  if(VELMORA_CCACHE_PROGRAM)
    # A cold cache costs only its look-ups; the sloppiness lets it cache the
    # sources that use a precompiled header, which it would otherwise compile
    # every time.
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${VELMORA_CCACHE_PROGRAM})
  endif()
endif()

# The Qt headers that most windows and window tests include; parsing them
# once per target instead of once per source is most of the saving.
set(VLM_QT_PCH_HEADERS
  <QApplication> <QWidget> <QDialog> <QDialogButtonBox> <QLabel> <QPushButton> <QCheckBox>
  <QComboBox> <QLineEdit> <QSpinBox> <QTabWidget> <QTableWidget> <QTableView> <QHeaderView>
  <QVBoxLayout> <QHBoxLayout> <QAction> <QMenu> <QTimer> <QPainter> <QImage> <QMouseEvent>
  <string> <vector> <functional> <memory> <filesystem>)

# vlm_precompile_qt(TARGET... [HEADERS header...]): precompiles the Qt
# headers above, and the ones given, for each target.
function(vlm_precompile_qt)
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  if(NOT VELMORA_PCH)
    return()
  endif()
  set(headers ${VLM_QT_PCH_HEADERS} ${P_HEADERS})
  foreach(t IN LISTS P_UNPARSED_ARGUMENTS)
    if(TARGET ${t})
      target_precompile_headers(${t} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()
