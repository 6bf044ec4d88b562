// The settings reader: the bytes as the defaults file, then as the user's file over the
// shipped defaults.
#include "fuzz/FuzzSupport.h"
#include "platform/ads/Settings.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static td::fuzz::Scratch dir;
    const auto file = dir.write("settings.json", td::fuzz::bytes(data, size));
    td::Log log;
    log.set_echo(false);
    std::string error;
    td::load_settings(file, dir.path() / "absent.json", log, &error);
    td::load_settings(std::filesystem::path(TD_ASSETS_DIR) / "settings.json", file, log, &error);
    return 0;
}
