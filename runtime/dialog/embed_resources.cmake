# Writes a C++ source holding the compiled resource image IN as a byte array
# that registers itself when its module is loaded.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
string(MAKE_C_IDENTIFIER "${NAME}" id)
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.
#include \"runtime/dialog/resources.h\"
namespace {
alignas(4) const unsigned char k_${id}[] = {
${bytes}0};
const rv::res::ImageRegistration g_${id}(k_${id}, sizeof(k_${id}) - 1);
}  // namespace
")
