# Script (cmake -P): writes one gzip-compressed manual page.
#   -DOUTPUT=<page.1.gz>
#   -DSOURCE=<page.1>                   a page written by hand, or
#   -DCONVERTER=<clarvix-convert> -DHELP_TO_MAN=<awk script> -DTAIL=<page part>
#   -DVERSION=<program version> -DAWK=<awk> -DGZIP=<gzip>
# The converter's page is made from its --help text, so the two never differ.

if(DEFINED CONVERTER)
  execute_process(
    COMMAND "${CONVERTER}" --help
    COMMAND "${AWK}" -v "version=${VERSION}" -f "${HELP_TO_MAN}"
    OUTPUT_VARIABLE page
    RESULTS_VARIABLE results)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${CONVERTER} --help for the manual page failed: ${results}")
    endif()
  endforeach()
  file(READ "${TAIL}" tail)
  string(APPEND page "${tail}")
else()
  file(READ "${SOURCE}" page)
endif()

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
# -n: no name or time stamp, so the same page gives the same file.
execute_process(COMMAND "${GZIP}" -9nc "${plain}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip of ${plain} failed")
endif()
