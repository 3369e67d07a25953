// The page's shelf for copies of the save (engine/copy_shelf.h): Save a copy downloads the save's
// bytes as a file (a Blob behind a link with `download`, clicked), Load a copy opens the browser's
// file chooser. The chosen file's size is looked at before it is read: one larger than a save can
// be is refused unread; otherwise its bytes come back into the wasm (qr_web_copy_buffer, then
// qr_web_copy_arrived, below) and are offered to the menu, which checks them as any load does.
//
// Who creates it: WebGame, before the engine, for the life of the page; the page's chooser calls
// the exports below from its own callbacks, between frames.
//
// Exported to JS (web_exports.def):
//   qr_web_copy_buffer(n)          room for a chosen file of n bytes; its address
//   qr_web_copy_arrived(name)      the n bytes written there are the copy called `name`
//   qr_web_copy_refused(name, why) the file `name` was not read, for that reason
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/copy_shelf.h"

namespace qr::web {

class PageCopyShelf : public CopyShelf {
public:
    // The page has one: the chooser's callbacks find it here.
    PageCopyShelf();
    ~PageCopyShelf() override;
    PageCopyShelf(const PageCopyShelf&) = delete;
    PageCopyShelf& operator=(const PageCopyShelf&) = delete;

    [[nodiscard]] CalendarDay Today() const override;
    KeptCopy Keep(const std::string& name, std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::string Choose() override;

    // The chooser's side (the exports).
    std::uint8_t* Buffer(std::size_t size);
    void Arrived(const std::string& name);
    void Refused(const std::string& name, const std::string& why);

private:
    std::vector<std::uint8_t> incoming_;
};

}  // namespace qr::web

extern "C" {
std::uint8_t* qr_web_copy_buffer(int size);
void qr_web_copy_arrived(const char* name);
void qr_web_copy_refused(const char* name, const char* why);
}
