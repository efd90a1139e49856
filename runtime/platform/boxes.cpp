// Message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

#include "runtime/platform/box_spec.h"
#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

// Reads the flag word in four parts: the low four bits pick the button set, the next four the
// icon, bits 8 to 11 the default button, and the modality bits come last. For example, a Yes/No
// set with default field 3 gets default_index min(3, 1) = 1, which is No.
BoxSpec box_spec(unsigned flags) {
    BoxSpec s;
    switch (flags & 0xF) {
        case kBoxOk: s.buttons = {kIdOk}; break;
        case kBoxOkCancel: s.buttons = {kIdOk, kIdCancel}; break;
        case kBoxAbortRetryIgnore: s.buttons = {kIdAbort, kIdRetry, kIdIgnore}; break;
        case kBoxYesNoCancel: s.buttons = {kIdYes, kIdNo, kIdCancel}; break;
        case kBoxYesNo: s.buttons = {kIdYes, kIdNo}; break;
        case kBoxRetryCancel: s.buttons = {kIdRetry, kIdCancel}; break;
        case kBoxCancelTryContinue: s.buttons = {kIdCancel, kIdTryAgain, kIdContinue}; break;
        // An unknown button set returns at once, with valid false, no buttons and the other fields
        // left at their defaults.
        default: return s;
    }
    switch (flags & 0xF0) {
        case kBoxIconStop: s.icon = BoxIcon::Stop; break;
        case kBoxIconQuestion: s.icon = BoxIcon::Question; break;
        case kBoxIconExclamation: s.icon = BoxIcon::Exclamation; break;
        case kBoxIconInformation: s.icon = BoxIcon::Information; break;
        default: s.icon = BoxIcon::None; break;
    }
    int def = static_cast<int>((flags >> 8) & 0xF);
    // The button list is never empty here, so the upper bound is at least 0 and the index always
    // names a real button.
    s.default_index = std::min(def, static_cast<int>(s.buttons.size()) - 1);
    // System is tested first, so a flag word with both modality bits set counts as system modal.
    if (flags & kBoxSystemModal)
        s.modality = BoxModality::System;
    else if (flags & kBoxTaskModal)
        s.modality = BoxModality::Task;
    else
        s.modality = BoxModality::Owner;
    s.valid = true;
    return s;
}

namespace {
// While a responder is set, it answers every box in place of the dialog. The mutex lets any thread
// set it while the message thread reads it.
std::mutex g_responder_mutex;
std::function<int(const BoxRequest&)> g_responder;

QString button_text(int id) {
    switch (id) {
        case kIdOk: return QStringLiteral("OK");
        case kIdCancel: return QStringLiteral("Cancel");
        case kIdAbort: return QStringLiteral("&Abort");
        case kIdRetry: return QStringLiteral("&Retry");
        case kIdIgnore: return QStringLiteral("&Ignore");
        case kIdYes: return QStringLiteral("&Yes");
        case kIdNo: return QStringLiteral("&No");
        case kIdTryAgain: return QStringLiteral("&Try Again");
        case kIdContinue: return QStringLiteral("&Continue");
    }
    return {};
}

// A box whose Copy key (Ctrl+C, Ctrl+Insert) puts its caption, text and
// buttons on the clipboard, each between dashed lines, so that a user can
// paste a message into a report.
class CopyingBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Keys other than Copy keep the message box's normal handling.
        if (!e->matches(QKeySequence::Copy)) {
            QMessageBox::keyPressEvent(e);
            return;
        }
        const QString rule = QStringLiteral("---------------------------\n");
        QString buttons;
        // The '&' marks for keyboard shortcuts are removed, so "&Retry" is copied as "Retry".
        for (QAbstractButton* b : this->buttons()) buttons += b->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule + text() +
                                           QLatin1Char('\n') + rule + buttons + QLatin1Char('\n') + rule);
    }
};

// Abort, Ignore and Continue get ActionRole through the default case.
QMessageBox::ButtonRole button_role(int id) {
    switch (id) {
        case kIdOk:
        case kIdYes:
        case kIdRetry:
        case kIdTryAgain: return QMessageBox::AcceptRole;
        case kIdNo: return QMessageBox::NoRole;
        case kIdCancel: return QMessageBox::RejectRole;
        default: return QMessageBox::ActionRole;
    }
}

int show_box(const BoxRequest& req) {
    BoxSpec spec = box_spec(req.flags);
    if (!spec.valid) return 0;
    // The responder is copied under the lock and called after the lock is released, so a responder
    // that calls set_box_responder does not block on the mutex.
    std::function<int(const BoxRequest&)> responder;
    {
        std::lock_guard<std::mutex> lock(g_responder_mutex);
        responder = g_responder;
    }
    if (responder) return responder(req);

    // If the owner widget is hidden, its top-level window is used when that window is visible.
    // Otherwise the box has no owner.
    QWidget* owner = req.owner && req.owner->widget ? req.owner->widget.data() : nullptr;
    if (owner && !owner->isVisible()) owner = owner->window()->isVisible() ? owner->window() : nullptr;
    CopyingBox box(owner);
    box.setWindowTitle(qs(req.caption));
    box.setText(qs(req.text));
    switch (spec.icon) {
        case BoxIcon::Stop: box.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
        case BoxIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
        case BoxIcon::None: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int id : spec.buttons) buttons.emplace_back(box.addButton(button_text(id), button_role(id)), id);
    // default_index is already clamped and spec.valid ensures at least one button, so the
    // subscript is always in range.
    box.setDefaultButton(static_cast<QPushButton*>(buttons[static_cast<size_t>(spec.default_index)].first));
    // Escape answers with Cancel when there is one, else with the only button.
    for (auto& b : buttons)
        if (b.second == kIdCancel || buttons.size() == 1) box.setEscapeButton(b.first);
    switch (spec.modality) {
        case BoxModality::System:
            box.setWindowModality(Qt::ApplicationModal);
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            break;
        case BoxModality::Task: box.setWindowModality(Qt::ApplicationModal); break;
        // With no usable owner, owner modality falls back to application modality.
        case BoxModality::Owner: box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal); break;
    }
    // The topmost flag works apart from modality, so it also applies to owner and task modal
    // boxes.
    if (req.flags & kBoxTopmost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setObjectName(QStringLiteral("rvMessageBox"));
    box.exec();
    // Gone from the screen before the caller goes on, even when that is a
    // routine that holds the message thread.
    box.hide();
    screen_catch_up();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& b : buttons)
        if (b.first == clicked) return b.second;
    // Closed through the title bar: the escape answer.
    for (auto& b : buttons)
        if (b.second == kIdCancel) return kIdCancel;
    // When there is no Cancel, a box with a single button answers with that button. Any other box,
    // such as Yes/No, returns 0.
    return buttons.size() == 1 ? buttons[0].second : 0;
}
}  // namespace

// Returns 0 when the flags name no known button set, or when the message thread can no longer run
// calls because there is no application or the loop has ended. The caller waits until the box
// closes.
int message_box(WindowHandle owner, const std::string& text, const std::string& caption, unsigned flags) {
    BoxRequest req{text, caption, flags, owner};
    int result = 0;
    // Capturing result and req by reference is sound because call_on_message_thread returns true
    // only after the lambda has finished.
    if (!call_on_message_thread([&] { result = show_box(req); })) return 0;
    return result;
}

// Passing an empty function brings back the real dialog.
void set_box_responder(std::function<int(const BoxRequest&)> responder) {
    std::lock_guard<std::mutex> lock(g_responder_mutex);
    g_responder = std::move(responder);
}

}  // namespace rv::plat
