// The profile opener: the bytes as a profile file, opened, read, written and flushed as the
// game does with the player's file; what a flush wrote must open again unchanged.
#include "fuzz/FuzzSupport.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static td::fuzz::Scratch dir;
    dir.clear();
    const auto file = dir.write("profile.sqlite", td::fuzz::bytes(data, size));
    td::Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = td::Prefs::open(file, log, &error);
    if (!prefs) return 0;
    for (auto& [key, value] : prefs->entries())
        if (std::holds_alternative<int32_t>(value)) prefs->set_int(key, prefs->get_int(key) + 1);
    prefs->set_string("lastTime", "12/23/26, 9:50:00 AM");
    const bool flushed = prefs->flush();
    const auto written = prefs->entries();
    prefs.reset();
    auto again = td::Prefs::open(file, log, &error);
    if (!again) abort();  // a profile the game itself wrote
    if (flushed && again->entries() != written) abort();
    return 0;
}
