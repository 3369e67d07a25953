// The platform services of the web page: the log on the browser's console, the network
// reachability the browser reports (navigator.onLine), opening the store page in a new tab, and
// where the save file lives: /save/, a folder in memory that web_glue.js fills from the browser's
// storage (IndexedDB) before main() runs and writes back at every save.
//
// Who creates them: the web host, before the engine, for the life of the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform.h"

namespace qr::web {

// The data directory, with its separator (SavePath() concatenates).
inline constexpr const char* kDataDirectory = "/save/";

// Every game log line on the console, one a line, as the other hosts print them.
class ConsoleLog : public ILogSink {
public:
    void Write(std::string_view line) override;
};

// Reachable while the browser says it is online; "mobile" when it says its connection is
// cellular (where the Network Information API tells), else the local network.
class BrowserNetwork : public INetworkReachability {
public:
    [[nodiscard]] NetworkReachability Reachability() const override;
};

// Opens the address in a new tab, without handing it this page.
class TabUrlOpener : public IUrlOpener {
public:
    explicit TabUrlOpener(ILogSink& log) : log_(log) {}
    void OpenUrl(const std::string& url) override;

private:
    ILogSink& log_;
};

}  // namespace qr::web
