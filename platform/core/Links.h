#pragma once
// Opening a page outside the game (a store page in the browser). The runtime holds one as a
// service; the program installs it. It opens only the links it was given and only https ones;
// every request, opened or refused, is kept so that headless runs and tests can see it.
#include <functional>
#include <string>
#include <vector>

namespace td {

class Log;

class Links {
public:
    // Starts the browser on an accepted link; true when it did. Null: nothing is started
    // (headless).
    using Opener = std::function<bool(const std::string& url)>;

    Links(std::vector<std::string> allowed, Opener opener);

    // Opens `url` when it is one of the allowed https links; otherwise logs why not and refuses.
    bool open(const std::string& url, Log& log);

    struct Request {
        std::string url;
        bool accepted = false;
    };
    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<std::string> allowed_;
    Opener opener_;
    std::vector<Request> requests_;
};

// An https link without spaces, quotes or control characters.
bool is_https_link(const std::string& url);

}  // namespace td
