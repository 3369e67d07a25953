/*
 * Gives the game its log output, its network state and its link opening from the operating system
 * and SDL. The network answer joins two sources: getifaddrs() lists the interfaces, and the text
 * of /proc/net/route, read once per query, tells which of them carry a usable route. The query
 * keeps no result between calls, so a cable pulled out shows in the next one.
 */
#include "app/desktop/desktop_platform.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace qr::desktop {

void StdoutLog::Write(std::string_view line) {
    std::cout << line << '\n';
    // Flushed line by line, so a reader on a pipe sees each line at once and a crash loses none
    // already written.
    std::cout.flush();
}

bool RouteTableHasRouteVia(std::string_view routeTable, std::string_view interfaceName) {
    // Columns: Iface Destination Gateway Flags ...; the first line is the header. Flags are hex,
    // bit 0x1 (RTF_UP) says the route is usable.
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream fields(line);
        std::string iface;
        std::string destination;
        std::string gateway;
        std::string flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) {
            continue;
        }
        if (iface != interfaceName) {
            continue;
        }
        unsigned long bits = 0;
        try {
            // Base 16 reads "0003" as 3, whose lowest bit is set; text that is not hex throws, and
            // the row is skipped.
            bits = std::stoul(flags, nullptr, 16);
        } catch (const std::exception&) {
            continue;
        }
        if ((bits & 0x1UL) != 0) {
            return true;
        }
    }
    return false;
}

namespace {

// A file that cannot be opened gives an empty string, in which no interface has a route.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool LooksLikeMobileData(const std::string& name) {
    return name.rfind("wwan", 0) == 0 || name.rfind("ppp", 0) == 0 || name.rfind("rmnet", 0) == 0;
}

}  // namespace

NetworkReachability SystemNetwork::Reachability() const {
    if (forced_) {
        return *forced_;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    const std::string routes = ReadWholeFile("/proc/net/route");
    NetworkReachability found = NetworkReachability::NotReachable;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this must come before the family
        // is read.
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const std::string name = entry->ifa_name;
        if (!RouteTableHasRouteVia(routes, name)) {
            continue;
        }
        if (LooksLikeMobileData(name)) {
            found = NetworkReachability::ReachableViaCarrierDataNetwork;
            continue;  // a local network, if there is one too, wins
        }
        found = NetworkReachability::ReachableViaLocalAreaNetwork;
        break;
    }
    // The list belongs to this call, and both ways out of the loop lead here.
    freeifaddrs(list);
    return found;
}

void SdlUrlOpener::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        log_.Write("could not open " + url + ": " + SDL_GetError());
    }
}

}  // namespace qr::desktop
