// libFuzzer entry: the frame decoder, the request parser and the result
// decoder on arbitrary bytes. A crash, a sanitizer report or a hang is a find.
#include "wireinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    feedWireInput(data, size);
    return 0;
}
