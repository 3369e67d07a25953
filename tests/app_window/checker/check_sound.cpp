// app_window_sound_check: listens to what the window sent to the sound device, as SDL's disk
// driver wrote it (SDL_AUDIODRIVER=disk): the raw samples, one after another at the device's pace.
//
//   app_window_sound_check FILE --rate HZ --channels N --aways N [--silence S] [--sound S]
//
// FILE holds native-endian 32-bit float samples, N channels interleaved, HZ a second: the format
// the game opens its device in (src/app/desktop/audio_device.cpp). The driver writes zeros while
// the device is paused, and the music of the menu never rests that long, so a window away shows
// as a stretch of exact silence. The check: sound, then for each of the N times the window went
// away a stretch of silence at least S seconds long (1 by default) with sound again after it, at
// least T seconds of it (0.5 by default) before the first, between two stretches and after the
// last. Quiet moments shorter than S inside the sound are allowed (a note's fade), and so are the
// silence before the first sound (the launch) and a silence to the end (the device closed).
//
// It prints the file as runs of sound and silence either way, so a failure shows what was heard.
// Exit status 0 when it holds; 1 when it does not; 2 for bad usage or a file it cannot read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A slice of the file: 20 ms, short beside any stretch looked for.
constexpr double kSliceSeconds = 0.02;
// A slice is silent when no sample in it reaches this: a paused device writes exact zeros; the
// quietest music the menu plays peaks at some hundredths.
constexpr float kSilent = 1.0e-4f;

struct Run {
    bool sound = false;
    double start = 0.0;
    double seconds = 0.0;
};

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

int Usage(const std::string& why) {
    std::cerr << "app_window_sound_check: " << why << "\n"
              << "usage: app_window_sound_check FILE --rate HZ --channels N --aways N [--silence S] [--sound S]\n";
    return 2;
}

bool Number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out) && out > 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage("no file");
    }
    const std::string file = argv[1];
    double rate = 0.0;
    double channels = 0.0;
    double aways = 0.0;
    double silence = 1.0;
    double sound = 0.5;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return Usage(option + " needs a value");
        }
        double* target = option == "--rate"       ? &rate
                         : option == "--channels" ? &channels
                         : option == "--aways"    ? &aways
                         : option == "--silence"  ? &silence
                         : option == "--sound"    ? &sound
                                                  : nullptr;
        if (target == nullptr || !Number(argv[i + 1], *target)) {
            return Usage("bad option " + option + " " + argv[i + 1]);
        }
    }
    if (rate <= 0.0 || channels < 1.0 || aways < 1.0) {
        return Usage("--rate, --channels and --aways are needed");
    }

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "app_window_sound_check: cannot read " << file << "\n";
        return 2;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels);
    const std::size_t frames = bytes.size() / frameBytes;
    const std::size_t sliceFrames = static_cast<std::size_t>(rate * kSliceSeconds);
    const double seconds = static_cast<double>(frames) / rate;
    std::cout << file << ": " << bytes.size() << " bytes, " << seconds << " s of sound at " << rate << " Hz, " << channels
              << " channels\n";
    if (frames < sliceFrames) {
        std::cout << "FAIL: nothing was written: the window never played\n";
        return 1;
    }

    // The file as runs of sound and silence, slice by slice.
    std::vector<Run> runs;
    const std::size_t values = frames * static_cast<std::size_t>(channels);
    std::vector<float> samples(values);
    std::memcpy(samples.data(), bytes.data(), values * sizeof(float));
    const std::size_t sliceValues = sliceFrames * static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at + sliceValues <= values; at += sliceValues) {
        float peak = 0.0f;
        for (std::size_t i = at; i < at + sliceValues; ++i) {
            peak = std::max(peak, std::fabs(samples[i]));
        }
        const bool loud = peak >= kSilent;
        if (runs.empty() || runs.back().sound != loud) {
            runs.push_back(Run{loud, static_cast<double>(at / static_cast<std::size_t>(channels)) / rate, 0.0});
        }
        runs.back().seconds += kSliceSeconds;
    }
    for (const Run& r : runs) {
        std::printf("  %6.2f s  %-7s for %.2f s\n", r.start, r.sound ? "sound" : "silence", r.seconds);
    }

    // Sound, then each long silence with sound before and after it.
    std::vector<std::string> failures;
    double heard = 0.0;  // sound since the last long silence (or the start)
    int silences = 0;
    bool started = false;  // some sound before: the silence of the launch does not count
    // A silence to the end is the game closing its device, not a window away (and no sound follows it).
    const std::size_t considered = !runs.empty() && !runs.back().sound ? runs.size() - 1 : runs.size();
    for (std::size_t i = 0; i < considered; ++i) {
        const Run& r = runs[i];
        if (r.sound) {
            heard += r.seconds;
            started = true;
            continue;
        }
        if (r.seconds < silence || !started) {
            continue;
        }
        if (heard < sound) {
            failures.push_back("only " + Seconds(heard) + " of sound before the silence at " + Seconds(r.start));
        }
        ++silences;
        heard = 0.0;
    }
    if (silences != static_cast<int>(aways)) {
        failures.push_back("the window went away " + std::to_string(static_cast<int>(aways)) + " times, but " +
                           std::to_string(silences) + " stretches of silence of " + Seconds(silence) +
                           " or more came between sounds");
    }
    if (silences > 0 && heard < sound) {
        failures.push_back("the sound did not come back after the last silence (" + Seconds(heard) + " of it)");
    }
    // Not a failure by itself (a slow machine may take a while to close the device), but it
    // says why the count fell short when the sound never came back.
    if (considered < runs.size() && runs.back().seconds >= silence && started) {
        std::cout << "note: silent from " << Seconds(runs.back().start) << " to the end\n";
    }
    if (!started) {
        failures.push_back("no sound at all");
    }
    for (const std::string& f : failures) {
        std::cout << "FAIL: " << f << "\n";
    }
    if (failures.empty()) {
        std::cout << "ok: sound, then " << silences << " silences of " << Seconds(silence) << " or more, each with sound after\n";
    }
    return failures.empty() ? 0 : 1;
}
