#pragma once
// `touchdown --replay FILE --video OUT.webm`: a replay rendered into a video to share. The run
// is played twice on the fixed clock, both times exactly as recorded: once headless to mix its
// sound into a WAV, once drawn frame by frame at the recorded size in a hidden window, each
// frame's pixels piped raw to ffmpeg, which encodes them with the sound (VP9, or VP8 where
// ffmpeg lacks it, and Opus) into a WebM. ffmpeg runs without a shell; every path reaches it as
// one argument of its own, marked as a file, so no name is read as an option or a protocol.
#include <string>
#include <vector>

namespace td {

struct Options;

// The program's full path on $PATH (or `path`, when given), "" when there is none.
std::string find_on_path(const std::string& program, const char* path = nullptr);

// What ffmpeg is asked to do: the raw frames on its standard input, the sound from a file.
struct VideoJob {
    int width = 0, height = 0;
    int64_t frames = 0;  // at 60 a second
    std::string sound;   // WAV file
    std::string output;  // the file ffmpeg writes
    std::string video_codec = "libvpx-vp9";
    std::string audio_codec = "libopus";
};
// ffmpeg's arguments after the program name.
std::vector<std::string> ffmpeg_arguments(const VideoJob& job);

// The whole --video command: 0 when the video is written, 1 when the replay does not play the
// same in this build, 2 when it cannot be made (no ffmpeg, a bad replay, an encoding error).
int run_video(const Options& opt);

}  // namespace td
