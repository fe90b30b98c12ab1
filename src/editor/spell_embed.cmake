# cmake -P script: writes OUTPUT, a C++ source that holds the built-in spelling dictionaries and
# their licence text. The packages ship their files with LF line ends; the program holds them with
# CR LF, the form the checker has always been given, so every line end is converted here.
#   -DOUTPUT=... -DGB_DIR=<dictionary-en-gb package> -DUS_DIR=<dictionary-en package>

function(package_heading dir out_var)
  file(READ "${dir}/package.json" manifest)
  string(JSON name GET "${manifest}" name)
  string(JSON version GET "${manifest}" version)
  set(${out_var} "===== ${name}@${version}: license =====" PARENT_SCOPE)
  set(${out_var}_NAME "${name}@${version}" PARENT_SCOPE)
endfunction()

# Turns text with LF line ends into the body of a C++ string literal, one source line per text
# line, each ending in \r\n.
function(crlf_literal text out_var)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\r\\n\"\n\"" text "${text}")
  set(${out_var} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(embed_file path symbol)
  file(READ "${path}" text)
  crlf_literal("${text}" literal)
  set(embedded "${embedded}extern const char ${symbol}[] =\n${literal};\nextern const std::size_t ${symbol}_SIZE = sizeof(${symbol}) - 1;\n\n" PARENT_SCOPE)
endfunction()

file(READ "${GB_DIR}/index.aff" gb_aff)
file(READ "${US_DIR}/index.aff" us_aff)
if(NOT gb_aff STREQUAL us_aff)
  message(FATAL_ERROR "The two dictionary packages ship different affix files; the program uses one for both.")
endif()

package_heading("${GB_DIR}" gb_heading)
package_heading("${US_DIR}" us_heading)
file(READ "${GB_DIR}/license" gb_license)
file(READ "${US_DIR}/license" us_license)
# Quoted pieces only: the licence texts hold semicolons, which an unquoted list would split at.
string(CONCAT licence
  "Mirefold's spell checking uses two Hunspell dictionaries derived from the SCOWL word list (2020.12.07, size 60).\n"
  "It takes the British word list and the affix data from ${gb_heading_NAME}, the American list from ${us_heading_NAME}.\n"
  "Both packages ship the same affix file. Their licences are:\n"
  "\n"
  "${gb_heading}\n"
  "${gb_license}"
  "\n"
  "${us_heading}\n"
  "${us_license}")

set(embedded "")
embed_file("${GB_DIR}/index.aff" EN_AFF)
embed_file("${GB_DIR}/index.dic" EN_GB_DIC)
embed_file("${US_DIR}/index.dic" EN_US_DIC)
crlf_literal("${licence}" licence_literal)
set(embedded "${embedded}extern const char DICTIONARIES_LICENCE[] =\n${licence_literal};\nextern const std::size_t DICTIONARIES_LICENCE_SIZE = sizeof(DICTIONARIES_LICENCE) - 1;\n")

file(WRITE "${OUTPUT}.new" "#include <cstddef>\n\nnamespace mirefold::editor::embedded {\n\n${embedded}\n}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
