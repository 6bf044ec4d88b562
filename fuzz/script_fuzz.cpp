// The input script parser.
#include "fuzz/FuzzSupport.h"
#include "platform/input/Script.h"

// The parse result is dropped: only a crash, hang or leak counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    td::parse_script(td::fuzz::bytes(data, size), "Fuzz.json");
    return 0;
}
