# Run after JUCE's LV2 helper has written the bundle's Turtle files
# (cmake -DBUNDLE=<dir> -DURI=<plug-in URI> -P ...):
# mends what the LV2 project's validator (sord_validate with lv2-dev's schemas) finds in JUCE
# 8.0.6's output. Hosts read the same plug-in, ports, parameters and UI; nothing a host acts on
# changes. Idempotent.
if(NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "no LV2 bundle at '${BUNDLE}'")
endif()

# mend(FILE FROM TO): replaces the text where it stands; a second run finds nothing to replace.
function(mend file from to)
    file(READ "${BUNDLE}/${file}" text)
    string(REPLACE "${from}" "${to}" mended "${text}")
    if(NOT mended STREQUAL text)
        file(WRITE "${BUNDLE}/${file}" "${mended}")
    endif()
endfunction()

# The plug-in carries doap's name, maintainer and release, which belong to a doap:Project.
mend(dsp.ttl "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:Plugin , doap:Project ;\n\tdoap:name")
# Left as it is: lv2:enumeration on the operating level, a parameter, where the schema allows it
# on ports only. Hosts read it there to offer the level as a choice (JUCE's LV2 hosting shows its
# three texts only with it), so it stays, the one thing the validator still reports.
# The UI offers the options interface as extension data (listed there already), not as a feature,
# and ui:noUserResize is a feature, not extension data; the window is resizable, so it goes.
mend(ui.ttl "\t\tui:noUserResize ,\n" "")
mend(ui.ttl "\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;" "\t\tui:resize ,\n\t\topts:options ;")

# The default preset's state stores the program under a property of the plug-in's own: define it.
file(READ "${BUNDLE}/manifest.ttl" manifest)
set(property "<${URI}:Program>")
string(FIND "${manifest}" "${property}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property>" defined)
if(defined EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl"
         "\n${property}\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
         "\t<http://www.w3.org/2000/01/rdf-schema#label> \"Program\" ;\n"
         "\t<http://www.w3.org/2000/01/rdf-schema#range> <http://www.w3.org/2001/XMLSchema#int> .\n")
endif()
