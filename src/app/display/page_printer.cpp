/*
 * Prints a text document through a preview dialog or straight to a printer, and pdfFile sends
 * quick print into a PDF file instead. HasPrinter and QuickPrint both check pdfFile first, so a
 * set file counts as a printer even where the system has none.
 */
#include "app/display/page_printer.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <memory>

namespace orv::app {

void PagePrinter::Preview(const QTextDocument& page, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    // The dialog paints a clone owned here; the lambda holds it by reference, which holds because
    // exec blocks until the dialog closes.
    std::unique_ptr<QTextDocument> copy(page.clone());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&copy](QPrinter* p) { copy->print(p); });
    dialog.exec();
}

bool PagePrinter::HasPrinter() const {
    return !pdfFile.isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

bool PagePrinter::QuickPrint(const QTextDocument& page) {
    QPrinter printer(QPrinter::HighResolution);
    if (!pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
    } else if (!printer.isValid() || QPrinterInfo::availablePrinters().isEmpty()) {
        // Without a printer Qt would print into nothing and say so only on stderr.
        return false;
    }
    page.print(&printer);
    return true;
}

}  // namespace orv::app
