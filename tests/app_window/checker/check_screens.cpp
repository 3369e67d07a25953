// app_window_check: looks at what the scripted window session drew.
//
// It reads the session's standard output, where the window's script commands print
//   probe-button: BINDING at X Y shown|hidden colour R G B
//   probe-material: NAME colour R G B [at X Y]
//   screenshot: FILE
// and checks every screenshot against the probes printed since the one before it:
//   - the picture is not blank (many colours, real contrast);
//   - a response button that is shown is drawn in its colour at its projected place, and the ring
//     round it shows the time left as an arc from twelve o'clock clockwise; when the same button
//     is probed in two pictures, the later arc is shorter;
//   - a room material covers a good part of the picture in its colour, and after a colour was
//     bought and selected the new colour shows where it did not before.
// Besides, every line given with --expect must appear in the output as it stands, and with
// --same-as DIR every screenshot must equal, pixel for pixel but for a few depth ties, the one of
// the same name in DIR (the same session drawn another way: the room drawn live each frame
// instead of from its cache).
//
// Exit status 0 when everything holds; 1 with one line per failure otherwise.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    Rgb colour;
};

struct MaterialProbe {
    std::string name;
    Rgb colour;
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

// The button's disc around its centre is its colour; the inner picture is the same colour.
void CheckButton(const std::string& file, const Picture& p, const ButtonProbe& probe) {
    constexpr int kTolerance = 12;
    int checked = 0;
    for (int dy = -6; dy <= 6; dy += 3) {
        for (int dx = -6; dx <= 6; dx += 3) {
            const int x = probe.x + dx;
            const int y = probe.y + dy;
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
                Fail(file + ": " + probe.binding + " probed outside the picture at " + std::to_string(x) + "," + std::to_string(y));
                return;
            }
            const Rgb c = p.At(x, y);
            ++checked;
            if (std::abs(c.r - probe.colour.r) > kTolerance || std::abs(c.g - probe.colour.g) > kTolerance ||
                std::abs(c.b - probe.colour.b) > kTolerance) {
                Fail(file + ": " + probe.binding + " at " + std::to_string(x) + "," + std::to_string(y) + " is " + ToString(c) +
                     ", not its colour " + ToString(probe.colour));
                return;
            }
        }
    }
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
        std::cout << file << ": " << differing << " pixels differ from " << otherPath << " (depth ties), the first at "
                  << firstX << "," << firstY << "\n";
    }
}

// The countdown ring round a response button, as the level draws it: this colour, centred on the
// button, at this radius on the 540-wide screen.
constexpr Rgb kRingColour{255, 199, 38};
constexpr double kRingRadius = 51.5;

// The share of the ring's turn drawn in its colour: sampled every degree along its middle.
double RingDrawn(const Picture& p, const ButtonProbe& probe) {
    const double scale = static_cast<double>(p.width) / 540.0;
    int drawn = 0;
    for (int degree = 0; degree < 360; ++degree) {
        const double a = degree * 3.14159265358979 / 180.0;
        const int x = probe.x + static_cast<int>(std::lround(std::sin(a) * kRingRadius * scale));
        const int y = probe.y - static_cast<int>(std::lround(std::cos(a) * kRingRadius * scale));
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
            continue;
        }
        const Rgb c = p.At(x, y);
        if (std::abs(c.r - kRingColour.r) < 40 && std::abs(c.g - kRingColour.g) < 40 && std::abs(c.b - kRingColour.b) < 60) {
            ++drawn;
        }
    }
    return drawn / 360.0;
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
    out.shown = state == "shown";
    return true;
}

bool ParseMaterial(const std::string& line, MaterialProbe& out) {
    std::istringstream in(line.substr(std::string("probe-material: ").size()));
    std::string word;
    return static_cast<bool>(in >> out.name >> word >> out.colour.r >> out.colour.g >> out.colour.b) && word == "colour";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: app_window_check SESSION_OUTPUT [--expect LINE]... [--same-as DIR]\n";
        return 2;
    }
    std::vector<std::string> expected;
    std::string sameAs;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--expect") {
            expected.emplace_back(argv[i + 1]);
        } else if (std::string(argv[i]) == "--same-as") {
            sameAs = argv[i + 1];
        }
    }
    int compared = 0;
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }

    std::vector<ButtonProbe> buttons;
    std::vector<MaterialProbe> materials;
    std::set<std::string> lines;
    int screenshots = 0;
    int buttonsChecked = 0;
    int materialsChecked = 0;
    int colourChanges = 0;
    // Per material: the last colour seen and the picture it was seen in.
    struct Seen {
        Rgb colour;
        std::string file;
        double coverage = 0.0;
    };
    std::map<std::string, Seen> lastSeen;
    // Per response button: the share of its ring last drawn, and in which picture.
    std::map<std::string, std::pair<double, std::string>> lastRing;
    int ringsFallen = 0;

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
        } else if (line.rfind("probe-material: ", 0) == 0) {
            MaterialProbe probe;
            if (!ParseMaterial(line, probe)) {
                Fail("cannot read: " + line);
            } else {
                materials.push_back(probe);
            }
        } else if (line.rfind("screenshot: ", 0) == 0) {
            const std::string file = line.substr(std::string("screenshot: ").size());
            Picture picture;
            if (!Load(file, picture)) {
                Fail("cannot read the screenshot " + file);
                buttons.clear();
                materials.clear();
                continue;
            }
            ++screenshots;
            CheckNotBlank(file, picture);
            if (!sameAs.empty()) {
                CheckSame(file, picture, sameAs + "/" + file);
                ++compared;
            }
            for (const ButtonProbe& b : buttons) {
                if (b.shown) {
                    CheckButton(file, picture, b);
                    ++buttonsChecked;
                    const double ring = RingDrawn(picture, b);
                    std::cout << file << ": the ring of " << b.binding << " is " << ring * 100.0 << "% drawn\n";
                    if (ring <= 0.02 || ring > 0.99) {
                        Fail(file + ": the ring of " + b.binding + " is " + std::to_string(ring * 100.0) +
                             "% drawn; a waiting object's ring shows a part of its turn");
                    }
                    if (auto it = lastRing.find(b.binding); it != lastRing.end()) {
                        if (ring < it->second.first - 0.05) {
                            ++ringsFallen;
                        } else {
                            Fail(file + ": the ring of " + b.binding + " is " + std::to_string(ring * 100.0) + "% drawn, " +
                                 std::to_string(it->second.first * 100.0) + "% in " + it->second.second +
                                 ": it must shorten while the object waits");
                        }
                    }
                    lastRing[b.binding] = {ring, file};
                }
            }
            for (const MaterialProbe& m : materials) {
                const double coverage = Coverage(picture, m.colour);
                ++materialsChecked;
                if (coverage < 0.03) {
                    Fail(file + ": " + m.name + " (" + ToString(m.colour) + ") covers only " + std::to_string(coverage * 100.0) +
                         "% of the picture");
                }
                auto it = lastSeen.find(m.name);
                if (it != lastSeen.end()) {
                    const Rgb old = it->second.colour;
                    if (old.r != m.colour.r || old.g != m.colour.g || old.b != m.colour.b) {
                        ++colourChanges;
                        // The new colour is new to the room: it did not show like this before.
                        Picture before;
                        if (Load(it->second.file, before)) {
                            const double earlier = Coverage(before, m.colour);
                            if (earlier * 3.0 > coverage) {
                                Fail(file + ": " + m.name + "'s new colour " + ToString(m.colour) + " covered " +
                                     std::to_string(earlier * 100.0) + "% already in " + it->second.file + " (now " +
                                     std::to_string(coverage * 100.0) + "%)");
                            }
                        }
                    }
                }
                lastSeen[m.name] = Seen{m.colour, file, coverage};
                std::cout << file << ": " << m.name << " covers " << coverage * 100.0 << "%\n";
            }
            buttons.clear();
            materials.clear();
        }
    }

    if (screenshots < 4) {
        Fail("only " + std::to_string(screenshots) + " screenshots; the session takes at least four");
    }
    if (buttonsChecked == 0) {
        Fail("no shown response button was probed before a screenshot");
    }
    if (ringsFallen == 0) {
        Fail("no response button's ring was seen shortening");
    }
    if (materialsChecked == 0 || colourChanges == 0) {
        Fail("no room material was seen changing colour");
    }
    for (const std::string& e : expected) {
        if (!lines.contains(e)) {
            Fail("the session did not print \"" + e + "\"");
        }
    }
    if (!sameAs.empty() && compared == 0) {
        Fail("no screenshot was compared with " + sameAs);
    }
    std::cout << screenshots << " screenshots, " << buttonsChecked << " buttons and " << materialsChecked
              << " materials checked, " << colourChanges << " colour change(s)\n";
    return failures == 0 ? 0 : 1;
}
