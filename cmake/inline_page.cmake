# Makes the one page the engine serves from the page's sources: every line
# `<!-- inline: NAME -->` of the shell is replaced by the file NAME beside it.
#   cmake -DSOURCE=src/ui/page/index.html -DOUT=page.html -P inline_page.cmake
#
# The scripts are ES modules, so that node's test runner can import the pure
# ones. The page inlines them all into one <script type="module">, where they
# share one scope: imports are dropped (what they name is declared in the same
# scope) and `export` is dropped from declarations. Top-level names must
# therefore be unique across the scripts; the browser refuses a page that
# declares one twice.

if(NOT SOURCE OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<shell> -DOUT=<page> -P inline_page.cmake")
endif()

get_filename_component(folder "${SOURCE}" DIRECTORY)
file(READ "${SOURCE}" page)
string(REGEX MATCHALL "<!-- inline: [A-Za-z0-9_.-]+ -->" markers "${page}")
if(NOT markers)
  message(FATAL_ERROR "${SOURCE}: no <!-- inline: NAME --> markers")
endif()

foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- inline: ([A-Za-z0-9_.-]+) -->" "\\1" name "${marker}")
  set(path "${folder}/${name}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${SOURCE}: ${marker} names a file that does not exist")
  endif()
  file(READ "${path}" text)

  if(name MATCHES "\\.js$")
    # A leading line end lets the patterns below match on the first line too.
    string(PREPEND text "\n")
    string(REGEX REPLACE "\nimport [^;]*;" "\n" text "${text}")
    string(REGEX REPLACE "\nexport (async function|function|const|let|class) " "\n\\1 " text "${text}")
    if(text MATCHES "\n(import|export)[ {*]")
      message(FATAL_ERROR "${path}: only `import {...} from '...';` and `export` before a declaration can be inlined")
    endif()
  endif()
  # The page's own end tags inside a script or style would end it early.
  string(TOLOWER "${text}" lowered)
  if(lowered MATCHES "</(script|style)")
    message(FATAL_ERROR "${path}: contains a </script or </style, which would end the inlined block")
  endif()

  string(REPLACE "${marker}" "${text}" page "${page}")
endforeach()

# Rewritten only when it changed, so an unchanged page does not rebuild the
# engine's embedded files.
file(WRITE "${OUT}.tmp" "${page}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
