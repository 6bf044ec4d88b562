// The replay parser and player: the bytes as a replay file played headless for half a second
// on the shipped game, as `touchdown --headless --replay FILE` plays it.
#include "app/Options.h"
#include "app/Session.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static td::fuzz::Scratch dir;
    td::Options opt;
    opt.headless = true;
    opt.assets = TD_ASSETS_DIR;
    opt.replay = dir.write("replay.json", td::fuzz::bytes(data, size)).string();
    opt.frames = 30;
    td::SessionSetup setup;
    setup.echo_log = false;
    td::run_headless_session(opt, setup);
    return 0;
}
