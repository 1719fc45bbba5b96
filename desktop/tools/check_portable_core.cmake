# Fails when a source of the portable core (CORE_DIR) includes a header that
# only one system or one toolkit has: GTK, GLib, WebKit and the other
# libraries of the Linux backend, the Linux kernel's headers and glibc's own.
# The core is what a backend for another system builds unchanged, so such an
# include belongs behind the platform interface. POSIX headers that macOS
# has as well (unistd.h, fcntl.h, sys/stat.h) are fine.
#
#   cmake -DCORE_DIR=src/lib -P tools/check_portable_core.cmake
if(NOT CORE_DIR OR NOT IS_DIRECTORY "${CORE_DIR}")
  message(FATAL_ERROR "CORE_DIR must name the core's source folder, got \"${CORE_DIR}\"")
endif()
get_filename_component(CORE_DIR "${CORE_DIR}" ABSOLUTE)

# Matched against the header's name as written between <> or "".
set(forbidden_headers
  # toolkits and desktop services of the Linux backend
  "^(gtk|gdk|gdk-pixbuf|glib|gio|gobject|webkit2?|jsc|libsecret|libdbusmenu-glib|libnotify|dbus|X11|xcb)/"
  "^(glib|gio/gio|gtk/gtk|glib-object)\\.h$"
  # the Linux kernel's interfaces
  "^(linux|asm|asm-generic)/"
  "^sys/(syscall|epoll|inotify|signalfd|timerfd|eventfd|prctl|sendfile|sysinfo|vfs|statfs|fsuid|personality|auxv|klog|sysmacros|io|fanotify|memfd)\\.h$"
  # glibc's own headers
  "^(features|malloc|mcheck|error|argp|mntent|execinfo|gnu-versions|printf|obstack)\\.h$"
  "^(gnu|bits|ext)/")

file(GLOB_RECURSE sources LIST_DIRECTORIES false
  "${CORE_DIR}/*.cpp" "${CORE_DIR}/*.hpp" "${CORE_DIR}/*.h" "${CORE_DIR}/*.in")
list(SORT sources)
set(offences "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      set(header "${CMAKE_MATCH_1}")
      foreach(pattern IN LISTS forbidden_headers)
        if(header MATCHES "${pattern}")
          file(RELATIVE_PATH shown "${CORE_DIR}" "${source}")
          string(APPEND offences "\n  ${shown}:${line_number}: <${header}>")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "the portable core (${CORE_DIR}) includes headers only one system or toolkit has; "
                      "move that code behind the platform interface (src/platform/<system>):${offences}")
endif()
list(LENGTH sources checked)
message(STATUS "portable core: ${checked} files include no system- or toolkit-only header")
