#include "state/save_notice.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "state/save_file.h"
#include "state/save_path.h"

namespace qr {

void SaveNotice::Start() {
    path_ = SavePath(engine().platform(), folder);
    Show();
}

void SaveNotice::Update(float /*dt*/) { Show(); }

void SaveNotice::Show() {
    if (label == nullptr) {
        return;
    }
    const std::string notice = NotSavedNotice(path_);
    if (label->text != notice) {
        label->text = notice;
    }
    label->gameObject().SetActive(!notice.empty());
}

}  // namespace qr
