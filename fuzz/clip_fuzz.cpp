// The animation clip loader: the bytes as a clip file under clips/.
#include "fuzz/FuzzSupport.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static td::fuzz::Scratch dir;
    dir.write("clips/Fuzz.json", td::fuzz::bytes(data, size));
    td::Assets assets(dir.path());  // a fresh cache: every input is read
    td::add_clip_loader(assets);
    std::string error;
    assets.get<td::AnimationClip>("clips/Fuzz.json", &error);
    return 0;
}
