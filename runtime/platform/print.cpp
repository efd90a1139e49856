// Printing: the printer settings kept for the run, the print dialog, and one
// job that paints a picture onto a page of the chosen printer or PDF file.
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>
#include <mutex>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

struct PrintJob {
    QPrinter* printer = nullptr;
    QImage image;  // the page's picture, painted when the document ends
    QRect target;
    bool aborted = false;
    bool ended = false;
};

namespace {

// The printer settings: made at the first print command, kept for the run
// (and never destroyed: the process may end after the application object).
QPrinter* g_printer = nullptr;
PrintChoice g_choice;  // what the dialog chose last
int g_error = kPrintCancelled;

std::mutex g_hooks_lock;
std::function<bool(PrintChoice&)> g_responder;
PrinterSource g_source;

PrinterSource source() {
    std::lock_guard lock(g_hooks_lock);
    return g_source;
}

// What the dialog offers now.
PrintChoice offered(const PrinterSource& src) {
    PrintChoice c;
    if (src.system) {
        for (const QString& name : QPrinterInfo::availablePrinterNames()) c.printers.push_back(ls(name));
        c.default_printer = ls(QPrinterInfo::defaultPrinterName());
    } else {
        c.printers = src.names;
        c.default_printer = src.default_name;
    }
    if (src.print_to_file) c.printers.push_back(kPrintToFileEntry);
    c.printer = g_choice.printer;
    c.output_file = g_choice.output_file;
    return c;
}

// Applies a choice to the kept settings; false when the choice names no
// printer that can be opened.
bool apply_choice(const PrintChoice& c) {
    QPrinter& p = *g_printer;
    if (c.printer == kPrintToFileEntry) {
        if (c.output_file.empty()) return false;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(qs(c.output_file));
    } else {
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(qs(c.printer));
        if (p.printerName() != qs(c.printer)) return false;
    }
    return p.isValid();
}

}  // namespace

bool print_settings_exist() { return g_printer != nullptr; }

bool print_settings_create() {
    if (!g_printer) g_printer = new QPrinter(QPrinter::HighResolution);
    return g_printer != nullptr;
}

void set_print_dialog_responder(std::function<bool(PrintChoice&)> responder) {
    std::lock_guard lock(g_hooks_lock);
    g_responder = std::move(responder);
}

void set_printer_source(const PrinterSource& src) {
    std::lock_guard lock(g_hooks_lock);
    g_source = src;
}

PrintChoice print_current_choice() { return g_choice; }

int print_dialog_error() { return g_error; }

bool print_dialog(WindowHandle owner) {
    g_error = kPrintCancelled;
    if (!g_printer) {
        g_error = kPrintDialogFailed;
        return false;
    }
    const PrinterSource src = source();
    PrintChoice c = offered(src);
    // Nothing at all to print on: the dialog cannot open.
    if (c.printers.empty()) {
        g_error = kPrintNoPrinterDevices;
        return false;
    }
    std::function<bool(PrintChoice&)> responder;
    {
        std::lock_guard lock(g_hooks_lock);
        responder = g_responder;
    }
    if (responder) {
        if (!responder(c)) return false;
    } else {
        QWidget* parent = owner && owner->widget ? owner->widget->window() : nullptr;
        QPrintDialog dialog(g_printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, src.print_to_file);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
        if (dialog.exec() != QDialog::Accepted) return false;
        if (g_printer->outputFormat() == QPrinter::PdfFormat || !g_printer->outputFileName().isEmpty()) {
            c.printer = kPrintToFileEntry;
            c.output_file = ls(g_printer->outputFileName());
        } else {
            c.printer = ls(g_printer->printerName());
            c.output_file.clear();
        }
    }
    g_printer->setCopyCount(1);
    g_printer->setPrintRange(QPrinter::AllPages);
    // A printer that is not listed, or one that cannot be opened, is a
    // driver that cannot be loaded; a file entry without a file is none.
    bool listed = false;
    for (const std::string& name : c.printers) listed |= name == c.printer;
    if (c.printer == kPrintToFileEntry && c.output_file.empty()) {
        g_error = kPrintDialogFailed;
        return false;
    }
    // The dialog itself has set up the kept settings; a responder's choice
    // is applied to them here.
    const bool usable = responder ? apply_choice(c) : g_printer->isValid();
    if (!listed || !usable) {
        g_error = kPrintLoadDriverFailed;
        return false;
    }
    g_choice = c;
    return true;
}

PrintJob* print_start_document(const std::string& name) {
    if (!g_printer || !g_printer->isValid()) return nullptr;
    g_printer->setDocName(qs(name));
    g_printer->setCopyCount(1);
    if (g_printer->outputFormat() == QPrinter::PdfFormat) {
        QFileInfo file(g_printer->outputFileName());
        QFileInfo dir(file.absolutePath());
        if (file.fileName().isEmpty() || !dir.isDir() || !dir.isWritable() || (file.exists() && !file.isWritable()))
            return nullptr;
    }
    auto* job = new PrintJob;
    job->printer = g_printer;
    return job;
}

PageMetrics print_page_metrics(PrintJob* job) {
    PageMetrics m;
    if (!job) return m;
    m.width = job->printer->width();
    m.height = job->printer->height();
    m.dpi_x = job->printer->physicalDpiX();
    m.dpi_y = job->printer->physicalDpiY();
    return m;
}

bool print_start_page(PrintJob* job) { return job && !job->aborted && !job->ended; }

bool print_stretch_image(PrintJob* job, const uint32_t* pixels, int width, int height, int stride, const Rect& target) {
    if (!job || job->aborted || !pixels || width <= 0 || height <= 0 || target.w <= 0 || target.h <= 0) return false;
    QImage view(reinterpret_cast<const uchar*>(pixels), width, height, stride * 4, QImage::Format_RGB32);
    job->image = view.copy();
    if (job->image.isNull()) return false;
    job->target = QRect(target.x, target.y, target.w, target.h);
    return true;
}

bool print_end_page(PrintJob* job) { return job && !job->aborted; }

bool print_end_document(PrintJob* job) {
    if (!job || job->aborted || job->ended) return false;
    job->ended = true;
    QPainter painter;
    if (!painter.begin(job->printer)) return false;
    if (!job->image.isNull()) {
        // A plain copy: each surface pixel becomes a block of page pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(job->target, job->image);
    }
    if (!painter.end()) return false;
    if (job->printer->outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(job->printer->outputFileName()).size() > 0;
    return job->printer->printerState() != QPrinter::Error;
}

void print_abort_document(PrintJob* job) {
    if (job) job->aborted = true;
}

void print_delete(PrintJob* job) { delete job; }

}  // namespace rv::plat

namespace rv::plat {

void frame_set_enabled(WindowHandle frame, bool enabled) {
    if (!frame || !frame->frame) return;
    FrameWindow* fw = frame->frame;
    // The frame's own parts only: the dialogs it owns (the print progress
    // dialog among them) stay usable.
    if (QWidget* bar = fw->menuWidget()) bar->setEnabled(enabled);
    if (QWidget* client = fw->centralWidget()) client->setEnabled(enabled);
    if (fw->status) fw->status->setEnabled(enabled);
}

bool frame_enabled(WindowHandle frame) {
    if (!frame || !frame->frame) return false;
    QWidget* client = frame->frame->centralWidget();
    return frame->frame->isEnabled() && (!client || client->isEnabled());
}

}  // namespace rv::plat
