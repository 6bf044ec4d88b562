/*
 * Screens a link by form, then by exact match with the allowed list, and records the verdict
 * before any opener runs.
 */
#include "platform/core/Links.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace td {

bool is_https_link(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    // Unsigned, so that bytes from 0x80 up are not negative and refused as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

Links::Links(std::vector<std::string> allowed, Opener opener)
    : allowed_(std::move(allowed)), opener_(std::move(opener)) {}

bool Links::open(const std::string& url, Log& log) {
    Request r{url, false};
    if (!is_https_link(url)) {
        log.warning("not opening '" + url + "': only https links are opened");
    } else if (std::find(allowed_.begin(), allowed_.end(), url) == allowed_.end()) {
        log.warning("not opening '" + url + "': it is not one of the configured store links");
    } else {
        r.accepted = true;
    }
    requests_.push_back(r);
    if (!r.accepted) return false;
    // Without an opener, an accepted link counts as opened.
    return opener_ ? opener_(url) : true;
}

}  // namespace td
