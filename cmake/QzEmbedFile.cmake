# Script mode: writes OUTPUT, a C++ source holding the bytes of INPUT as
# qzembed::SYMBOL (see QzEmbed.cmake).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" len)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" body "${body}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <string_view>\nnamespace qzembed {\nnamespace {\nconst char data_${SYMBOL}[] = {\n${body}'\\0'};\n}\nextern const std::string_view ${SYMBOL};\nconst std::string_view ${SYMBOL}(data_${SYMBOL}, sizeof(data_${SYMBOL}) - 1);\n}\n")
