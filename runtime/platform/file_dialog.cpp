// The save-file dialog.
#include <QFileDialog>
#include <mutex>

#include "runtime/platform/platform.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {
namespace {

// Guards g_save_responder: set_save_dialog_responder writes it, and save_file_dialog copies it
// under this lock.
std::mutex g_save_responder_mutex;
// When set, it takes the place of the toolkit dialog, and save_file_dialog returns whatever it
// answers.
std::function<std::string(const SaveDialogRequest&)> g_save_responder;

}  // namespace

std::string save_file_dialog(const SaveDialogRequest& req) {
    std::function<std::string(const SaveDialogRequest&)> responder;
    {
        std::lock_guard lock(g_save_responder_mutex);
        // Copied under the lock and called outside it, so a responder may itself call
        // set_save_dialog_responder without deadlocking.
        responder = g_save_responder;
    }
    if (responder) return responder(req);
    // Without an owner window, or when its widget is gone, the dialog gets no parent.
    QWidget* owner = req.owner && req.owner->widget ? req.owner->widget.data() : nullptr;
    QStringList filters;
    // Each filter becomes "name (pattern)", for example "Text (*.txt)"; only the name goes through
    // to_utf8.
    for (const auto& [name, pattern] : req.filters)
        filters << QString::fromStdString(to_utf8(name)) + QStringLiteral(" (") + QString::fromStdString(pattern) +
                       QStringLiteral(")");
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(to_utf8(req.default_extension)));
    // Asks before replacing an existing file; the toolkit's own dialog keeps
    // the look of the runtime's other windows.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancelling, or accepting with nothing selected, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return from_utf8(dialog.selectedFiles().front().toStdString());
}

// An empty function brings back the toolkit dialog.
void set_save_dialog_responder(std::function<std::string(const SaveDialogRequest&)> responder) {
    std::lock_guard lock(g_save_responder_mutex);
    g_save_responder = std::move(responder);
}

}  // namespace rv::plat
