/*
 * Hands a web address to the system's browser after two checks: open_store_link wants an exact
 * match with a configured link, then open_link wants the form that is_openable_link accepts. On
 * the desktop a double fork starts xdg-open, and a pipe carries back the error number if that
 * start fails. Refusals and failures are logged here, so a caller gets just true or false.
 */
#include "app/Links.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ads/Settings.h"
#include "platform/log/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace td {

bool is_openable_link(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
    // Read as unsigned, so bytes from 0x80 up (UTF-8 text) do not turn negative and fail the <=
    // 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

bool open_link(const std::string& url, Log& log) {
    if (!is_openable_link(url)) {
        log.warning("not opening '" + url + "': only https links are opened");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the page a link opens in a new tab, which knows nothing of the game's.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    return true;
#endif
    // The grandchild runs xdg-open; the child exits at once so nothing is left to reap. A
    // close-on-exec pipe tells us whether the exec itself failed.
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) {
        log.error(std::string("cannot open the link: ") + std::strerror(errno));
        return false;
    }
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        log.error(std::string("cannot open the link: ") + std::strerror(errno));
        return false;
    }
    if (child == 0) {
        close(pipefd[0]);
        setsid();  // the browser outlives us and ignores our terminal's signals
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], const_cast<char* const*>(argv));
            const int err = errno;
            ssize_t ignored = write(pipefd[1], &err, sizeof err);
            (void)ignored;
            // _exit, not exit: a forked copy must not run the game's exit handlers or write out
            // its buffered output a second time.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe. A successful exec closes the grandchild's end, so read returns 0; a failed one
    // delivers errno.
    close(pipefd[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(pipefd[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        log.error("cannot open the link " + url + ": could not start a process");
        return false;
    }
    if (n == ssize_t(sizeof err)) {
        log.error("cannot open the link " + url + ": xdg-open: " + std::strerror(err));
        return false;
    }
    return true;
}

bool open_store_link(const StoreLinks& links, const std::string& url, Log& log) {
    for (const std::string* known :
         {&links.more_games, &links.developer, &links.airplane_game, &links.sibling_game})
        if (!known->empty() && *known == url) return open_link(url, log);
    log.warning("not opening '" + url + "': it is not one of the store links of the settings");
    return false;
}

}  // namespace td
