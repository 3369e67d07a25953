// The shop panel's builder (shop_panel.cpp): the layout of the shop, its prices and its palette,
// wired to the Shop component (shop.h) and to the menu that opens it.
#pragma once

#include "engine/scene.h"
#include "room/room.h"

namespace qr {

class Menu;
class Shop;

void BuildShopPanel(Scene& scene, Menu& menu, Shop& shop, const Room& room);

}  // namespace qr
