#include "state/save_notice.h"

#include "engine/game_object.h"
#include "engine/ui.h"
#include "state/save_file.h"

namespace qr {

void SaveNotice::Start() { Show(); }

void SaveNotice::Update(float /*dt*/) { Show(); }

void SaveNotice::Show() {
    if (label == nullptr) {
        return;
    }
    const std::string notice = NotSavedNotice(save);
    if (label->text != notice) {
        label->text = notice;
    }
    label->gameObject().SetActive(!notice.empty());
}

}  // namespace qr
