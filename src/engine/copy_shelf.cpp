#include "engine/copy_shelf.h"

#include <ctime>

namespace qr {

CalendarDay LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return {};
    }
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace qr
