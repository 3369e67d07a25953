#include "app/web/web_copy.h"

#include <emscripten.h>

#include <utility>

#include "state/save_read.h"

namespace qr::web {

namespace {

PageCopyShelf* theShelf = nullptr;

// The local day, as the player's calendar shows it: YYYYMMDD.
EM_JS(int, qr_js_today, (), {
    var d = new Date();
    return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});

// The bytes go out as a file of that name. The link is clicked in the same task as the tap's
// frame, and the object URL is let go of a while later (a download still starting needs it).
EM_JS(int, qr_js_download, (const char* name, const std::uint8_t* data, int size), {
    try {
        var blob = new Blob([HEAPU8.slice(data, data + size)], { type: 'application/octet-stream' });
        var url = URL.createObjectURL(blob);
        var a = document.createElement('a');
        a.href = url;
        a.download = UTF8ToString(name);
        a.style.display = 'none';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        return 1;
    } catch (e) {
        console.warn('web: the copy could not be downloaded: ' + e);
        return 0;
    }
});

// The file chooser. The tap that asked is still the page's latest user activation, which a
// chooser needs. Only one file; its size decides before a byte of it is read.
EM_JS(void, qr_js_choose, (double limit), {
    // One chooser at a time: one the player closed without a choice goes now.
    var old = document.getElementById('qr-copy-chooser');
    if (old) {
        old.remove();
    }
    var input = document.createElement('input');
    input.id = 'qr-copy-chooser';
    input.type = 'file';
    input.accept = '.sav,application/octet-stream';
    input.style.display = 'none';
    input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) {
            return;
        }
        if (file.size > limit) {
            Module.ccall('qr_web_copy_refused', null, ['string', 'string'],
                         [file.name, 'the file is larger than 1 MiB, far larger than a save']);
            return;
        }
        file.arrayBuffer().then(function (buffer) {
            var bytes = new Uint8Array(buffer);
            if (bytes.length > limit) {
                Module.ccall('qr_web_copy_refused', null, ['string', 'string'],
                             [file.name, 'the file is larger than 1 MiB, far larger than a save']);
                return;
            }
            var at = Module.ccall('qr_web_copy_buffer', 'number', ['number'], [bytes.length]);
            HEAPU8.set(bytes, at);
            Module.ccall('qr_web_copy_arrived', null, ['string'], [file.name]);
        }, function (e) {
            Module.ccall('qr_web_copy_refused', null, ['string', 'string'], [file.name, 'the file could not be read (' + e + ')']);
        });
    });
    input.addEventListener('cancel', function () { input.remove(); });
    document.body.appendChild(input);
    input.click();
});

}  // namespace

PageCopyShelf::PageCopyShelf() { theShelf = this; }

PageCopyShelf::~PageCopyShelf() {
    if (theShelf == this) {
        theShelf = nullptr;
    }
}

CalendarDay PageCopyShelf::Today() const {
    const int ymd = qr_js_today();
    return CalendarDay{ymd / 10000, ymd / 100 % 100, ymd % 100};
}

KeptCopy PageCopyShelf::Keep(const std::string& name, std::span<const std::uint8_t> bytes) {
    if (qr_js_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size())) == 0) {
        return KeptCopy{false, "", "the browser would not download it"};
    }
    return KeptCopy{true, name + " in your downloads", ""};
}

std::string PageCopyShelf::Choose() {
    qr_js_choose(static_cast<double>(kMaxSaveFileBytes));
    return "";
}

std::uint8_t* PageCopyShelf::Buffer(std::size_t size) {
    // +1: a pointer to room for nothing is still a pointer.
    incoming_.assign(size + 1, 0);
    incoming_.resize(size);
    return incoming_.data();
}

void PageCopyShelf::Arrived(const std::string& name) {
    Offer(OfferedCopy{name, std::exchange(incoming_, {}), ""});
}

void PageCopyShelf::Refused(const std::string& name, const std::string& why) {
    incoming_.clear();
    Offer(OfferedCopy{name, {}, why});
}

}  // namespace qr::web

extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* qr_web_copy_buffer(int size) {
    using qr::web::theShelf;
    return theShelf != nullptr && size >= 0 ? theShelf->Buffer(static_cast<std::size_t>(size)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void qr_web_copy_arrived(const char* name) {
    if (qr::web::theShelf != nullptr) {
        qr::web::theShelf->Arrived(name != nullptr ? name : "");
    }
}

EMSCRIPTEN_KEEPALIVE void qr_web_copy_refused(const char* name, const char* why) {
    if (qr::web::theShelf != nullptr) {
        qr::web::theShelf->Refused(name != nullptr ? name : "", why != nullptr ? why : "");
    }
}

}  // extern "C"
