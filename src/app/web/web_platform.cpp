#include "app/web/web_platform.h"

#include <emscripten.h>

#include <cstdio>

namespace qr::web {

namespace {

// clang-format off
EM_JS(int, qr_js_online, (), {
    if (!navigator.onLine) return 0;
    const c = navigator.connection;
    return c && c.type === 'cellular' ? 1 : 2;
});

EM_JS(int, qr_js_open_url, (const char* url), {
    const w = window.open(UTF8ToString(url), '_blank', 'noopener');
    return w === null ? 0 : 1;
});
// clang-format on

}  // namespace

void ConsoleLog::Write(std::string_view line) {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

NetworkReachability BrowserNetwork::Reachability() const {
    switch (qr_js_online()) {
    case 0:
        return NetworkReachability::NotReachable;
    case 1:
        return NetworkReachability::ReachableViaCarrierDataNetwork;
    default:
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
}

void TabUrlOpener::OpenUrl(const std::string& url) {
    // "noopener" makes window.open return null even when the tab opened, so only an exception
    // (which EM_JS does not catch) would mean failure; the line tells the log what was asked.
    qr_js_open_url(url.c_str());
    log_.Write("opened " + url);
}

}  // namespace qr::web
