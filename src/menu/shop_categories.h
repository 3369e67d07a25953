// The shop's sixteen colour categories, in the shop's own order (the order of its rows, of the
// first-run set-up and of every copy between the room materials and the record). The record keeps
// its categories in another order; each row here names the record's category it belongs to, the
// name of the shop operation its slot buttons call, and the short label its row shows.
// Read by the Shop component and by the menu scene's builder.
#pragma once

#include <array>
#include <string_view>

#include "state/save_system.h"

namespace qr {

struct ShopCategory {
    Category category = Category::Walls;  // the record's category (record.category(...))
    std::string_view operation;           // the Shop operation the row's buttons are bound to
    std::string_view label;               // what the row is called in the shop
};

inline constexpr std::array<ShopCategory, kCategoryCount> kShopCategories = {{
    {Category::Walls, "Walls", "Walls"},
    {Category::Floor, "Floor", "Floor"},
    {Category::Ceiling, "Ceiling", "Ceiling"},
    {Category::Plinth, "Plinth", "Plinth"},
    {Category::Table, "Table", "Table"},
    {Category::Curtains, "Curtain", "Curtains"},
    {Category::Fan, "Fan", "Fan"},
    {Category::LampUp, "LampUp", "Top lamp"},
    {Category::LampDown, "LampDown", "Low lamp"},
    {Category::Armchair, "Armchair", "Armchair"},
    {Category::ArmRest, "Armrest", "Armrest"},
    {Category::Clock, "Clock", "Clock"},
    {Category::Shelf, "Shelf", "Shelf"},
    {Category::Door, "Door", "Door"},
    {Category::Carpet, "Carpet", "Carpet"},
    {Category::Locker, "Locker", "Locker"},
}};

}  // namespace qr
