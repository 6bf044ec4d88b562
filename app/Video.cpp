/*
 * Renders a recorded replay to a WebM file by playing it twice. run_video first runs it headless
 * to mix the sound into a temporary file and learn the number of frames, then plays it again,
 * draws the frames in a hidden window and pipes the raw pixels to an ffmpeg process held by
 * Encoder. The frame count of the first run sets the length of the second, so their order is
 * fixed. The output goes to a temporary file that takes the final name once ffmpeg has exited with
 * 0.
 */
#include "app/Video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/GameWindow.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/SceneDrawAds.h"
#include "app/Session.h"
#include "platform/ads/Ads.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"

extern char** environ;

namespace td {

namespace fs = std::filesystem;

namespace {

// Must agree with the "-framerate 60" and the divisions by 60 further down, or picture and sound
// drift apart.
constexpr float kStep = 1.0f / 60.0f;

int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

// The pointers reach into args, which must stay alive and unchanged until the spawn; the final
// null ends the list for posix_spawn.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Runs a program to its end with its stdout read back (stderr passes through); -1 when it
// could not start or did not exit by itself.
int run_for_output(std::vector<std::string> args, std::string& out) {
    int fds[2];
    // O_CLOEXEC closes both pipe ends in the child; the copy that dup2 makes on descriptor 1 lacks
    // the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    auto argv = argv_of(args);
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // While we held a write end, read would wait for more data after the child is gone instead of
    // returning 0.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[4096];
    // Read to the end before waitpid: a child that fills the pipe would block, and so would we,
    // waiting for it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ffmpeg reading our frames from a pipe on its standard input.
class Encoder {
public:
    ~Encoder() { finish(); }
    std::string start(std::vector<std::string> args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe to ffmpeg could be made";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        auto argv = argv_of(args);
        const int spawned = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // With our copy closed, ffmpeg holds the read end alone, so its exit makes a write fail
        // instead of block.
        close(fds[0]);
        if (spawned != 0) {
            close(fds[1]);
            pid_ = 0;
            return "ffmpeg (" + args[0] + ") could not be started";
        }
        fd_ = fds[1];
        return "";
    }
    // False once ffmpeg has stopped reading (it says why on stderr).
    bool write(const uint8_t* data, size_t size) {
        // A pipe may take just part of a frame, so the rest is sent on the next turn; an
        // interrupted call is tried again.
        while (size > 0 && fd_ >= 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return fd_ >= 0;
    }
    // ffmpeg's exit status once its input is closed; -1 when it died or never started.
    int finish() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (pid_ <= 0) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = 0;
    int fd_ = -1;
};

// A broken pipe is an error to report, not a signal that ends the program.
class IgnoreSigpipe {
public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnoreSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }

private:
    struct sigaction old_ {};
};

// A temporary file that goes when it goes out of scope.
struct TempFile {
    std::string path;
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

std::string make_temp(const fs::path& dir, const std::string& stem, const std::string& suffix,
                      TempFile& out) {
    std::string pattern = (dir / (stem + "XXXXXX" + suffix)).string();
    // mkstemps replaces the six X before the suffix and creates the file, which reserves the name;
    // the descriptor is not needed after that. out.path is set on success alone, so a failed call
    // leaves TempFile nothing to remove.
    const int fd = mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) return "no temporary file could be made in " + dir.string();
    close(fd);
    out.path = pattern;
    return "";
}

// "[##########..........]  50%  1:26.2 / 2:52.5" on one line, rewritten as it grows.
void progress(int64_t done, int64_t total) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? int(done * kWidth / total) : kWidth;
    std::string bar(size_t(filled), '#');
    bar.resize(kWidth, '.');
    auto clock = [](int64_t frames) {
        // Six frames make a tenth of a second: 5175 frames are 862 tenths, shown as 1:26.2.
        const int64_t tenths = frames / 6;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%02d.%d", int(tenths / 600), int(tenths / 10 % 60),
                      int(tenths % 10));
        return std::string(buf);
    };
    std::fprintf(stderr, "\rvideo [%s] %3d%%  %s / %s", bar.c_str(),
                 total > 0 ? int(done * 100 / total) : 100, clock(done).c_str(),
                 clock(total).c_str());
    if (done >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

std::string find_on_path(const std::string& program, const char* path) {
    if (!path) path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos) return "";
    std::string_view rest = path;
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Empty entries are skipped, although a shell would take them as the current directory.
        if (!dir.empty()) {
            const fs::path candidate = fs::path(dir) / program;
            std::error_code ec;
            // A directory can pass the X_OK test too, hence the check for a regular file first.
            if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

std::vector<std::string> ffmpeg_arguments(const VideoJob& job) {
    const std::string size = std::to_string(job.width) + "x" + std::to_string(job.height);
    const std::string seconds = std::to_string(double(job.frames) / 60.0);
    std::vector<std::string> a = {
        "-hide_banner", "-loglevel", "error", "-y",
        // The frames: raw RGBA rows from the top, 60 a second, on standard input.
        "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate", "60", "-i",
        "pipe:0",
        // "file:" keeps a name that starts with "-" or looks like "http:" a plain file.
        "-i", "file:" + job.sound, "-map", "0:v:0", "-map", "1:a:0", "-c:v", job.video_codec};
    // For VP9 a bit rate of 0 makes -crf set a constant quality; VP8 gets a target rate instead.
    if (job.video_codec == "libvpx-vp9")
        a.insert(a.end(), {"-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-b:v", "0",
                           "-crf", "36"});
    else
        a.insert(a.end(), {"-deadline", "realtime", "-cpu-used", "8", "-b:v", "4M"});
    // The container is named with -f, since ffmpeg cannot tell it from the ".part" name that
    // run_video passes. -t holds the output to the length of the pictures: 600 frames give
    // 10.000000.
    a.insert(a.end(), {"-pix_fmt", "yuv420p", "-c:a", job.audio_codec, "-b:a", "96k", "-ar",
                       "48000", "-t", seconds, "-f", "webm", "file:" + job.output});
    return a;
}

int run_video(const Options& opt) {
    if (opt.replay.empty()) return fail("--video renders a replay: give it --replay FILE");
    if (!opt.record.empty() || !opt.script.empty() || !opt.screenshot.empty() || opt.autopilot ||
        !opt.record_audio.empty() || !opt.frame_times.empty() || opt.unpaced)
        return fail(
            "--video takes the run from its replay: no --record, --script, --screenshot, "
            "--autopilot, --record-audio, --frame-times or --unpaced");
    const std::string ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty())
        return fail(
            "--video needs ffmpeg to encode the video, and there is no ffmpeg on the PATH "
            "(install it, for example with: apt-get install ffmpeg)");

    VideoJob job;
    {
        std::string encoders;
        if (run_for_output({ffmpeg, "-hide_banner", "-encoders"}, encoders) != 0)
            return fail(ffmpeg + " -encoders did not run");
        auto has = [&](const std::string& name) {
            // The spaces keep "libvpx" from matching inside "libvpx-vp9".
            return encoders.find(" " + name + " ") != std::string::npos;
        };
        if (!has("libvpx-vp9")) job.video_codec = "libvpx";
        if (!has(job.video_codec))
            return fail(ffmpeg + " has no VP9 or VP8 encoder (libvpx) for a WebM video");
        if (!has("libopus")) job.audio_codec = "libvorbis";
        if (!has(job.audio_codec))
            return fail(ffmpeg + " has no Opus or Vorbis encoder for the video's sound");
    }

    nlohmann::json doc;
    if (auto e = read_replay_file(opt.replay, doc); !e.empty()) return fail(e);
    job.width = opt.width;
    job.height = opt.height;
    if (auto e = read_replay_size(doc, opt.replay, job.width, job.height); !e.empty())
        return fail(e);

    // The sound first: the same run headless, mixing what a player would hear.
    const fs::path out_path = fs::absolute(opt.video);
    // Declared before the encoder and so destroyed after it: on an early return ffmpeg has ended
    // before its files are removed.
    TempFile sound, partial;
    if (auto e = make_temp(fs::temp_directory_path(), "touchdown-video-", ".wav", sound);
        !e.empty())
        return fail(e);
    {
        Options heard = opt;
        heard.headless = true;
        heard.video.clear();
        heard.record_audio = sound.path;
        SessionSetup quiet;
        quiet.echo_log = false;
        HeadlessResult r = run_headless_session(heard, quiet);
        if (r.exit_code != 0) {
            for (auto& e : r.errors)
                std::fprintf(stderr, "touchdown: %s\n", e.c_str());
            std::fprintf(stderr, "touchdown: no video written\n");
            return r.exit_code;
        }
        job.frames = r.summary.value("frames", int64_t(0));
    }
    if (job.frames <= 0) return fail(opt.replay + ": the run has no frames to show");

    // Then the pictures, in a hidden window at the recorded size, as the screenshot draws.
    WindowOptions wo;
    wo.title = "Touchdown video";
    wo.width = job.width;
    wo.height = job.height;
    wo.hidden = true;
    wo.resizable = false;
    wo.high_dpi = false;
    GameWindow gw;
    if (auto e = open_game_window(wo, opt, true,
                                  " (the video is drawn in a hidden window; try xvfb-run)", gw);
        !e.empty())
        return fail(e);
    auto& renderer = gw.renderer;
    std::string error;

    Options seen = opt;
    seen.headless = true;
    seen.video.clear();
    Session session;
    SessionSetup setup;
    setup.echo_log = false;  // the sound's run has said it all
    if (auto e = session.open(seen, setup); !e.empty()) return fail(e);
    Runtime& rt = session.runtime();
    SceneDrawer drawer(*renderer);

    // Written beside the video and renamed over it once whole: a failed encoding leaves an
    // older video of that name as it was.
    if (auto e = make_temp(out_path.parent_path(), "." + out_path.filename().string() + ".",
                           ".part", partial);
        !e.empty())
        return fail(e);
    job.sound = sound.path;
    job.output = partial.path;
    std::vector<std::string> args = {ffmpeg};
    for (auto& a : ffmpeg_arguments(job))
        args.push_back(a);
    // In place before the encoder starts and until after its destructor, so that a write to an
    // ffmpeg that has exited returns an error.
    IgnoreSigpipe no_sigpipe;
    Encoder encoder;
    if (auto e = encoder.start(args); !e.empty()) return fail(e);

    int shown_percent = -1;
    bool written = true;
    for (int64_t f = 0; f < job.frames && written; ++f) {
        // The time comes from the frame count, not from a running sum, so rounding errors do not
        // pile up.
        session.step(kStep, double(session.frames()) / 60.0);
        std::vector<UiCommand> extra;
        if (Ads* ads = rt.module<Ads>()) ad_commands(*ads, rt, job.width, job.height, extra);
        drawer.draw(rt, job.width, job.height, extra);
        const Bitmap shot = renderer->read_pixels();
        renderer->end_frame();
        // The raw stream has no marks between frames: one picture of another size would shift the
        // ones after it.
        if (shot.width != job.width || shot.height != job.height) {
            encoder.finish();
            std::fputc('\n', stderr);
            return fail("frame " + std::to_string(f) + " could not be read back");
        }
        written = encoder.write(shot.rgba.data(), shot.rgba.size());
        // Redrawn when the whole percent changes; starting from -1 makes the first frame print
        // even at 0 percent.
        if (const int percent = int((f + 1) * 100 / job.frames); percent != shown_percent) {
            progress(f + 1, job.frames);
            shown_percent = percent;
        }
    }
    const int status = encoder.finish();
    if (shown_percent < 100) std::fputc('\n', stderr);  // end the progress line
    if (!written || status != 0)
        return fail("ffmpeg could not write " + out_path.string() + " (exit status " +
                    std::to_string(status) + "; its message is above)");
    // The temporary file was private; the video is for sharing, as any file the player makes.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(partial.path.c_str(), 0666 & ~mask);
    std::error_code ec;
    // The partial file lies in the video's own directory because a rename cannot cross file
    // systems. If it fails, TempFile still removes the partial file; after a success the path is
    // cleared, as there is nothing left to remove.
    fs::rename(partial.path, out_path, ec);
    if (ec) return fail(out_path.string() + ": " + ec.message());
    partial.path.clear();
    std::fprintf(stderr, "touchdown: %s: %dx%d, %.2f s at 60 frames a second\n",
                 out_path.string().c_str(), job.width, job.height, double(job.frames) / 60.0);
    return 0;
}

}  // namespace td
