#pragma once
// Opening a store page in the desktop's browser. Only well-formed https links are opened, with
// xdg-open started directly (fork and exec, never a shell), so a link's text cannot become a
// command. A failure is logged, never fatal.
#include <string>

namespace td {

class Log;
struct StoreLinks;

// An https link without spaces, quotes or control characters.
bool is_openable_link(const std::string& url);
// True when the browser was started; otherwise the reason is logged.
bool open_link(const std::string& url, Log& log);
// Opens `url` only when it is one of the store links of the settings (what the menu opens).
bool open_store_link(const StoreLinks& links, const std::string& url, Log& log);

}  // namespace td
