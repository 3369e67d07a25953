// app_window_check: looks at what a window session drew, with colours written in the test, not
// the colours the game says it drew.
//
// It reads the session's standard output, where the window's script commands print
//   probe-button: BINDING at X Y shown|hidden colour R G B radius R   (where it is drawn)
//   probe-material: NAME colour R G B [at X Y]
//   probe-label: NAME shown|hidden text TEXT
//   tap: BINDING -> OUTCOME (expected EXPECTED)
//   record: {JSON}
//   screenshot: FILE
// and checks, as the command line asks:
//   --shows FILE KIND        the screenshot shows KIND (menu, shop, settings, level, end-panel,
//                            video, tripled, paused, rules, shop-held, hearts, new-best,
//                            offline-note, thanks-covers-end): colours of that screen sampled where they are
//                            drawn; every screenshot must have one
//   --not-shows FILE KIND    ... and does not show KIND (yet)
//   --ring FILE BINDING R G B  the shown round button BINDING (probed before FILE) is R G B on its
//                            outer ring, between its inner disc and its edge
//   --walls FILE R G B       the walls' colour covers a good part of the picture (10 %: twice
//                            what the same colour covers before it is bought)
//   --not-walls FILE R G B   ... and not before it was bought
//   --ring-falls FILE1 FILE2 BINDING  the countdown ring round BINDING is drawn shorter in FILE2
//   --slider-above NAME V    every probe-slider of NAME reads above V
//   --labels-follow-coins    every probe-label of Coins or ShopCoins equals the coins of the
//                            next record line
//   --differs PREFIX         the lines that start with PREFIX are not all the same (a drag moved
//                            what they print)
//   --expect LINE            LINE appears in the output as it stands
//   --same-as DIR            every screenshot equals, pixel for pixel but for a few depth ties,
//                            the one of the same name in DIR (the same session with the room drawn
//                            live each frame instead of from its cache)
// Every tap line must have reached what it expected; every screenshot is checked for not being
// blank. The pictures' layout (the game's 540x960 screen, centred as large as fits, bars beside
// it) is worked out from each picture's size, as the window does.
//
// Exit status 0 when everything holds; 1 with one line per failure otherwise; 2 for bad usage.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // RGB, rows from the top

    [[nodiscard]] Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

bool Load(const std::string& path, Picture& out) {
    int w = 0;
    int h = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(path.c_str(), &w, &h, &channels, 3), stbi_image_free);
    if (!data) {
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data.get(), data.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    return true;
}

struct ButtonProbe {
    std::string binding;
    int x = 0;
    int y = 0;
    bool shown = false;
    Rgb colour;  // what the game says; not what the checks expect
    int radius = 0;
};

int failures = 0;
void Fail(const std::string& what) {
    std::cout << "FAIL: " << what << "\n";
    ++failures;
}

std::string ToString(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// Blank: one colour, or barely any contrast (a black window, a cleared frame).
void CheckNotBlank(const std::string& file, const Picture& p) {
    std::set<int> colours;
    double sum = 0.0;
    double sumSquares = 0.0;
    const std::size_t count = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    for (std::size_t i = 0; i < count; i += 7) {
        const int r = p.pixels[i * 3];
        const int g = p.pixels[i * 3 + 1];
        const int b = p.pixels[i * 3 + 2];
        colours.insert((r << 16) | (g << 8) | b);
        const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
        sum += luma;
        sumSquares += luma * luma;
    }
    const double n = static_cast<double>((count + 6) / 7);
    const double deviation = std::sqrt(std::max(0.0, sumSquares / n - (sum / n) * (sum / n)));
    if (colours.size() < 64 || deviation < 12.0) {
        Fail(file + " looks blank (" + std::to_string(colours.size()) + " colours, brightness deviation " +
             std::to_string(deviation) + ")");
    }
}

// Where the game's reference screen (540x960) lies in a picture of that size; a picture taller
// than 9:16, up to 9:21, is filled, and `extent` reference units of screen lie above and below.
struct Layout {
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double extent = 0.0;
};

Layout LayoutOf(const Picture& p) {
    Layout l;
    l.scale = std::min(p.width / 540.0, p.height / 960.0);
    l.offsetX = (p.width - 540.0 * l.scale) * 0.5;
    l.offsetY = (p.height - 960.0 * l.scale) * 0.5;
    l.extent = std::clamp((p.height / l.scale - 960.0) * 0.5, 0.0, (540.0 * 21.0 / 9.0 - 960.0) * 0.5);
    return l;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgb FromUnit(double r, double g, double b) {
    return {static_cast<int>(std::lround(r * 255.0)), static_cast<int>(std::lround(g * 255.0)),
            static_cast<int>(std::lround(b * 255.0))};
}

// One sample of a screen's look: at a reference point, this colour; `edge` -1 on something kept
// to the screen's top edge (a top bar), +1 to its bottom (Play, the shop), 0 in the middle.
struct Sample {
    double x = 0.0;
    double y = 0.0;
    Rgb colour;
    int edge = 0;
};

// What each kind of screen must show, in the game's own colours: a few places on it; most must
// match (a label or a fading edge may lie over one). A strict look holds every place to a narrow
// tolerance: what it checks is that nothing beneath reads through.
struct ScreenLook {
    const char* kind;
    std::vector<Sample> samples;
    bool strict = false;
};

const std::vector<ScreenLook>& Looks() {
    const Rgb panel = FromUnit(0.96, 0.94, 0.90);
    const Rgb play = FromUnit(0.28, 0.66, 0.40);
    const Rgb button = FromUnit(0.33, 0.55, 0.78);
    const Rgb gold = FromUnit(0.90, 0.66, 0.12);
    const Rgb heldButton = FromUnit(0.33 * 0.78, 0.55 * 0.78, 0.78 * 0.78);
    const Rgb newBest = FromUnit(0.28, 0.66, 0.40);
    const Rgb offlineNote = FromUnit(0.82, 0.30, 0.27);
    static const std::vector<ScreenLook> looks = {
        // The rules over the Play button: its green must not show through the panel.
        {"rules", {{140, 760, panel}, {400, 760, panel}, {160, 790, panel}, {380, 790, panel}}, true},
        // The Shop button held down, drawn darker than its own blue.
        {"shop-held",
         {{160, 860, heldButton, 1}, {380, 900, heldButton, 1}, {160, 900, heldButton, 1}, {380, 860, heldButton, 1}},
         true},
        // The level's three hearts in the top bar, nothing over them.
        {"hearts",
         {{34, 50, FromUnit(0.9, 0.2, 0.25), -1},
          {74, 50, FromUnit(0.9, 0.2, 0.25), -1},
          {114, 50, FromUnit(0.9, 0.2, 0.25), -1}}},
        // The end panel's mark beside the best score.
        {"new-best", {{400, 404, newBest}, {490, 404, newBest}, {445, 387, newBest}}},
        // The offline line under the share, its ends clear of its text.
        {"offline-note", {{56, 522, offlineNote}, {484, 522, offlineNote}, {270, 509, offlineNote}}},
        // The thanks for watching covers the end card whole: where the end card's buttons and best
        // score lie, only the thanks' own panel shows.
        {"thanks-covers-end", {{120, 690, panel}, {430, 690, panel}, {80, 404, panel}}, true},
        {"menu", {{140, 760, play, 1}, {400, 760, play, 1}, {160, 790, play, 1}}},
        {"shop", {{4, 600, panel, 1}, {536, 700, panel, 1}, {4, 940, panel, 1}}},
        {"settings", {{45, 180, panel}, {495, 780, panel}, {45, 640, panel}}},
        {"level", {{436, 44, button, -1}, {520, 44, button, -1}, {478, 24, button, -1}}},
        {"end-panel", {{50, 200, panel}, {490, 760, panel}, {108, 566, gold}, {432, 566, gold}}},
        {"video", {{45, 890, {255, 210, 60}}, {60, 890, {255, 210, 60}}}},
        {"tripled", {{75, 320, panel}, {465, 640, panel}, {166, 585, play}, {374, 585, play}}},
        {"paused", {{270, 320, panel}, {80, 480, panel}, {150, 490, play}, {390, 490, play}}},
    };
    return looks;
}

// `shown` false: the screenshot must not show KIND (not enough of its places match).
void CheckShows(const std::string& file, const Picture& p, const std::string& kind, bool shown = true) {
    const auto& looks = Looks();
    const auto it = std::find_if(looks.begin(), looks.end(), [&](const ScreenLook& l) { return kind == l.kind; });
    if (it == looks.end()) {
        Fail(file + ": no such screen to look for: " + kind);
        return;
    }
    const Layout l = LayoutOf(p);
    int matching = 0;
    std::string seen;
    for (const Sample& sample : it->samples) {
        const int x = static_cast<int>(std::lround(l.offsetX + sample.x * l.scale));
        const int y = static_cast<int>(std::lround(l.offsetY + (sample.y + sample.edge * l.extent) * l.scale));
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
            continue;
        }
        const Rgb c = p.At(x, y);
        if (Near(c, sample.colour, it->strict ? 3 : 18)) {
            ++matching;
        }
        seen += " " + std::to_string(x) + "," + std::to_string(y) + "=" + ToString(c) + "(want " + ToString(sample.colour) + ")";
    }
    const int needed = static_cast<int>(it->samples.size()) - (it->strict ? 0 : 1);
    const bool shows = matching >= std::max(needed, 1);
    if (shown && !shows) {
        Fail(file + " does not show the " + kind + ":" + seen);
    } else if (!shown && shows) {
        Fail(file + " shows the " + kind + " already:" + seen);
    }
    if (kind == "video" && l.offsetX + l.offsetY - l.extent * l.scale >= 4.0) {
        // The video covers the bars too.
        const Rgb corner = p.At(1, 1);
        if (!Near(corner, {0, 0, 0}, 8)) {
            Fail(file + ": the video leaves the bars uncovered (" + ToString(corner) + ")");
        }
    }
}

// The round button's own colour on its outer ring: between the inner disc (with its white edge)
// and the outer edge. A countdown drawn over part of it may hide some of the samples.
void CheckRing(const std::string& file, const Picture& p, const ButtonProbe& probe, Rgb expected) {
    constexpr int kSamples = 16;
    int matching = 0;
    std::string seen;
    for (int i = 0; i < kSamples; ++i) {
        const double angle = 2.0 * 3.14159265358979 * (i + 0.5) / kSamples;
        const int x = probe.x + static_cast<int>(std::lround(std::cos(angle) * probe.radius * 0.78));
        const int y = probe.y + static_cast<int>(std::lround(std::sin(angle) * probe.radius * 0.78));
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
            continue;
        }
        const Rgb c = p.At(x, y);
        if (Near(c, expected, 14)) {
            ++matching;
        } else if (seen.size() < 200) {
            seen += " " + ToString(c);
        }
    }
    if (matching < kSamples / 2) {
        Fail(file + ": " + probe.binding + "'s ring is not " + ToString(expected) + " (" + std::to_string(matching) + " of " +
             std::to_string(kSamples) + " samples;" + seen + ")");
    }
}

// How much of the countdown ring round a button is drawn: the share of the circle, sampled round
// it just outside the button's white edge, in the ring's gold.
double RingLength(const Picture& p, const ButtonProbe& probe) {
    constexpr int kSamples = 120;
    const Rgb gold{255, 199, 38};
    int drawn = 0;
    for (int i = 0; i < kSamples; ++i) {
        const double angle = 2.0 * 3.14159265358979 * (i + 0.5) / kSamples;
        bool hit = false;
        for (const double k : {1.17, 1.22, 1.27}) {
            const int x = probe.x + static_cast<int>(std::lround(std::cos(angle) * probe.radius * k));
            const int y = probe.y + static_cast<int>(std::lround(std::sin(angle) * probe.radius * k));
            if (x >= 0 && y >= 0 && x < p.width && y < p.height && Near(p.At(x, y), gold, 45)) {
                hit = true;
            }
        }
        drawn += hit ? 1 : 0;
    }
    return static_cast<double>(drawn) / kSamples;
}

// The share of the picture drawn in the material's colour under the room's light: the same hue
// and saturation (chromaticity), any brightness from shade to highlight.
double Coverage(const Picture& p, Rgb colour) {
    const double total = colour.r + colour.g + colour.b;
    if (total <= 0.0) {
        return 0.0;
    }
    const double cr = colour.r / total;
    const double cg = colour.g / total;
    std::size_t matching = 0;
    std::size_t seen = 0;
    for (int y = 0; y < p.height; y += 2) {
        for (int x = 0; x < p.width; x += 2) {
            const Rgb c = p.At(x, y);
            ++seen;
            const double sum = c.r + c.g + c.b;
            if (sum < 0.2 * total || sum > 1.8 * total + 30.0) {
                continue;
            }
            if (std::fabs(c.r / sum - cr) < 0.025 && std::fabs(c.g / sum - cg) < 0.025) {
                ++matching;
            }
        }
    }
    return seen == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(seen);
}

bool ParseButton(const std::string& line, ButtonProbe& out) {
    // probe-button: BINDING... at X Y shown colour R G B   (the binding may hold a space)
    const std::string body = line.substr(std::string("probe-button: ").size());
    const std::size_t at = body.rfind(" at ");
    if (at == std::string::npos) {
        return false;
    }
    out.binding = body.substr(0, at);
    std::istringstream rest(body.substr(at + 4));
    std::string state;
    std::string word;
    if (!(rest >> out.x >> out.y >> state >> word >> out.colour.r >> out.colour.g >> out.colour.b) || word != "colour") {
        return false;
    }
    if (!(rest >> word >> out.radius) || word != "radius") {
        return false;
    }
    out.shown = state == "shown";
    return true;
}

struct Options {
    std::map<std::string, std::vector<std::string>> shows;     // file -> kinds
    std::map<std::string, std::vector<std::string>> notShows;  // file -> kinds it must not show yet
    struct Ring {
        std::string file;
        std::string binding;
        Rgb colour;
    };
    std::vector<Ring> rings;
    std::map<std::string, Rgb> walls;
    std::map<std::string, Rgb> notWalls;
    struct Falls {
        std::string early;
        std::string late;
        std::string binding;
    };
    std::vector<Falls> ringFalls;
    bool labelsFollowCoins = false;
    std::map<std::string, double> sliderAbove;
    std::vector<std::string> expected;
    std::vector<std::string> differs;
    std::string sameAs;  // a folder of the same session's screenshots, drawn another way
};

bool ParseRgb(char** argv, int i, Rgb& out) {
    out = {std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2])};
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 2; i < argc;) {
        const std::string a = argv[i];
        const int left = argc - i - 1;
        if (a == "--shows" && left >= 2) {
            o.shows[argv[i + 1]].emplace_back(argv[i + 2]);
            i += 3;
        } else if (a == "--not-shows" && left >= 2) {
            o.notShows[argv[i + 1]].emplace_back(argv[i + 2]);
            i += 3;
        } else if (a == "--ring" && left >= 5) {
            Options::Ring r{argv[i + 1], argv[i + 2], {}};
            ParseRgb(argv, i + 3, r.colour);
            o.rings.push_back(r);
            i += 6;
        } else if ((a == "--walls" || a == "--not-walls") && left >= 4) {
            Rgb c;
            ParseRgb(argv, i + 2, c);
            (a == "--walls" ? o.walls : o.notWalls)[argv[i + 1]] = c;
            i += 5;
        } else if (a == "--ring-falls" && left >= 3) {
            o.ringFalls.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
            i += 4;
        } else if (a == "--slider-above" && left >= 2) {
            o.sliderAbove[argv[i + 1]] = std::atof(argv[i + 2]);
            i += 3;
        } else if (a == "--labels-follow-coins") {
            o.labelsFollowCoins = true;
            i += 1;
        } else if (a == "--differs" && left >= 1) {
            o.differs.emplace_back(argv[i + 1]);
            i += 2;
        } else if (a == "--same-as" && left >= 1) {
            o.sameAs = argv[i + 1];
            i += 2;
        } else if (a == "--expect" && left >= 1) {
            o.expected.emplace_back(argv[i + 1]);
            i += 2;
        } else {
            std::cerr << "app_window_check: bad option " << a << "\n";
            return false;
        }
    }
    return true;
}

// Pixel for pixel the same as `otherPath`; says how many pixels differ, and where, when not.
void CheckSame(const std::string& file, const Picture& p, const std::string& otherPath) {
    Picture other;
    if (!Load(otherPath, other)) {
        Fail("cannot read " + otherPath + " to compare " + file + " with");
        return;
    }
    if (other.width != p.width || other.height != p.height) {
        Fail(file + " is " + std::to_string(p.width) + "x" + std::to_string(p.height) + ", " + otherPath + " " +
             std::to_string(other.width) + "x" + std::to_string(other.height));
        return;
    }
    long differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgb a = p.At(x, y);
            const Rgb b = other.At(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    // Where a moving part meets a cached one at the same depth, which of the two shows can go either
    // way: a few such pixels are no fault. A stale or missing part is thousands.
    constexpr long kDepthTiePixels = 64;
    if (differing > kDepthTiePixels) {
        Fail(file + " differs from " + otherPath + " in " + std::to_string(differing) + " pixels, the first at " +
             std::to_string(firstX) + "," + std::to_string(firstY));
    } else if (differing > 0) {
        std::cout << file << ": " << differing << " pixels differ from " << otherPath << " (depth ties), the first at " << firstX
                  << "," << firstY << "\n";
    }
}

// The coins of a record line: record: {..."coins":N...}
bool RecordCoins(const std::string& line, long long& coins) {
    const std::size_t at = line.find("\"coins\":");
    if (at == std::string::npos) {
        return false;
    }
    coins = std::atoll(line.c_str() + at + 8);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: app_window_check SESSION_OUTPUT [--shows FILE KIND | --not-shows FILE KIND | --ring FILE BINDING R "
                     "G B | --walls FILE R G B | "
                     "--not-walls FILE R G B | --ring-falls FILE1 FILE2 BINDING | --labels-follow-coins | --expect LINE | "
                     "--same-as DIR]...\n";
        return 2;
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }

    std::vector<ButtonProbe> buttons;
    std::set<std::string> lines;
    std::map<std::string, ButtonProbe> probedBefore;  // file + binding -> the probe before it
    std::set<std::string> files;
    int screenshots = 0;
    int compared = 0;
    int taps = 0;
    int ringsChecked = 0;
    int labelsChecked = 0;
    int slidersChecked = 0;
    std::vector<std::string> pendingLabels;  // "NAME text" since the last record line

    std::string line;
    while (std::getline(in, line)) {
        lines.insert(line);
        if (line.rfind("probe-button: ", 0) == 0) {
            ButtonProbe probe;
            if (!ParseButton(line, probe)) {
                Fail("cannot read: " + line);
            } else {
                buttons.push_back(probe);
            }
        } else if (line.rfind("tap: ", 0) == 0) {
            ++taps;
            const std::size_t arrow = line.find(" -> ");
            const std::size_t open = line.rfind(" (expected ");
            if (arrow == std::string::npos || open == std::string::npos || open < arrow || line.back() != ')') {
                Fail("a tap without an expected outcome: " + line);
                continue;
            }
            const std::string outcome = line.substr(arrow + 4, open - arrow - 4);
            const std::string wanted = line.substr(open + 11, line.size() - open - 12);
            if (outcome != wanted) {
                Fail("a tap went astray: " + line);
            }
        } else if (line.rfind("probe-label: ", 0) == 0) {
            std::istringstream words(line.substr(13));
            std::string name;
            std::string state;
            std::string word;
            words >> name >> state >> word;
            std::string text;
            std::getline(words, text);
            if (!text.empty() && text.front() == ' ') {
                text.erase(0, 1);
            }
            if (name == "Coins" || name == "ShopCoins") {
                pendingLabels.push_back(name + " " + text);
            }
        } else if (line.rfind("probe-slider: ", 0) == 0) {
            std::istringstream words(line.substr(14));
            std::string name;
            double value = -1.0;
            words >> name >> value;
            const auto bound = options.sliderAbove.find(name);
            if (bound != options.sliderAbove.end()) {
                ++slidersChecked;
                if (!(value > bound->second)) {
                    Fail("the slider " + name + " reads " + std::to_string(value) + ", not above " +
                         std::to_string(bound->second));
                }
            }
        } else if (line.rfind("record: ", 0) == 0) {
            long long coins = 0;
            if (options.labelsFollowCoins && RecordCoins(line, coins)) {
                for (const std::string& label : pendingLabels) {
                    ++labelsChecked;
                    const std::string text = label.substr(label.find(' ') + 1);
                    if (text != std::to_string(coins)) {
                        Fail("the coin label " + label + " is not the purse, " + std::to_string(coins));
                    }
                }
            }
            pendingLabels.clear();
        } else if (line.rfind("screenshot: ", 0) == 0) {
            const std::string file = line.substr(std::string("screenshot: ").size());
            files.insert(file);
            Picture picture;
            if (!Load(file, picture)) {
                Fail("cannot read the screenshot " + file);
                buttons.clear();
                continue;
            }
            ++screenshots;
            CheckNotBlank(file, picture);
            if (!options.sameAs.empty()) {
                CheckSame(file, picture, options.sameAs + "/" + file);
                ++compared;
            }
            for (const ButtonProbe& b : buttons) {
                probedBefore[file + "\n" + b.binding] = b;
            }
            const auto shows = options.shows.find(file);
            if (shows == options.shows.end()) {
                Fail(file + ": nothing says what it must show (--shows)");
            } else {
                for (const std::string& kind : shows->second) {
                    CheckShows(file, picture, kind);
                }
            }
            if (const auto notShows = options.notShows.find(file); notShows != options.notShows.end()) {
                for (const std::string& kind : notShows->second) {
                    CheckShows(file, picture, kind, false);
                }
            }
            for (const Options::Ring& ring : options.rings) {
                if (ring.file != file) {
                    continue;
                }
                const auto probe = probedBefore.find(file + "\n" + ring.binding);
                if (probe == probedBefore.end() || !probe->second.shown) {
                    Fail(file + ": " + ring.binding + " was not probed shown before it");
                    continue;
                }
                CheckRing(file, picture, probe->second, ring.colour);
                ++ringsChecked;
            }
            for (const auto& [wallsFile, colour] : options.walls) {
                if (wallsFile == file) {
                    const double coverage = Coverage(picture, colour);
                    std::cout << file << ": the walls' " << ToString(colour) << " covers " << coverage * 100.0 << "%\n";
                    // The colour already covers about 5 % of the menu before it is bought (the room's
                    // other warm browns); bought, it covers the walls, 19 % and more.
                    if (coverage < 0.10) {
                        Fail(file + ": the walls' " + ToString(colour) + " covers only " + std::to_string(coverage * 100.0) +
                             "%");
                    }
                }
            }
            for (const auto& [wallsFile, colour] : options.notWalls) {
                if (wallsFile == file) {
                    const double coverage = Coverage(picture, colour);
                    std::cout << file << ": " << ToString(colour) << " (not bought yet) covers " << coverage * 100.0 << "%\n";
                    if (coverage > 0.06) {
                        Fail(file + ": " + ToString(colour) + " covers " + std::to_string(coverage * 100.0) +
                             "% before it was bought");
                    }
                }
            }
            buttons.clear();
        }
    }

    for (const Options::Falls& falls : options.ringFalls) {
        Picture early;
        Picture late;
        const auto probe = probedBefore.find(falls.early + "\n" + falls.binding);
        if (!Load(falls.early, early) || !Load(falls.late, late) || probe == probedBefore.end()) {
            Fail("cannot compare the ring of " + falls.binding + " in " + falls.early + " and " + falls.late);
            continue;
        }
        const double a = RingLength(early, probe->second);
        const double b = RingLength(late, probe->second);
        std::cout << falls.binding << "'s ring: " << a * 100.0 << "% in " << falls.early << ", " << b * 100.0 << "% in "
                  << falls.late << "\n";
        if (a < 0.5 || a - b < 0.2) {
            Fail("the ring of " + falls.binding + " does not fall while it waits (" + std::to_string(a * 100.0) + "% then " +
                 std::to_string(b * 100.0) + "%)");
        }
    }
    for (const auto& [file, kinds] : options.shows) {
        if (!files.contains(file)) {
            Fail("no screenshot " + file + " was taken");
        }
    }
    for (const Options::Ring& ring : options.rings) {
        if (!files.contains(ring.file)) {
            Fail("no screenshot " + ring.file + " for " + ring.binding + "'s ring");
        }
    }
    if (!options.sliderAbove.empty() && slidersChecked == 0) {
        Fail("no slider was probed");
    }
    if (options.labelsFollowCoins && labelsChecked == 0) {
        Fail("no coin label was probed before a record line");
    }
    for (const std::string& prefix : options.differs) {
        std::set<std::string> seen;
        for (const std::string& l : lines) {
            if (l.rfind(prefix, 0) == 0) {
                seen.insert(l);
            }
        }
        if (seen.size() < 2) {
            Fail("nothing changed what \"" + prefix + "\" prints");
        }
    }
    for (const std::string& e : options.expected) {
        if (!lines.contains(e)) {
            Fail("the session did not print \"" + e + "\"");
        }
    }
    if (!options.sameAs.empty() && compared == 0) {
        Fail("no screenshot was compared with " + options.sameAs);
    }
    std::cout << screenshots << " screenshots, " << taps << " taps, " << ringsChecked << " rings, " << labelsChecked
              << " coin labels checked\n";
    return failures == 0 ? 0 : 1;
}
