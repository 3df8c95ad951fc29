/*
 * Shows an HTML help file in a non-modal dialog that has a single close button. ShowPage reads the
 * file as UTF-8 and points the browser's search paths at the file's folder, so relative images and
 * links resolve. It then brings the window to the front. A later call replaces the page in the
 * same window.
 */
#include "app/shell/help_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orv::app {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка"));
    resize(760, 600);
    auto* layout = new QVBoxLayout(this);
    page_ = new QTextBrowser(this);
    page_->setObjectName(QStringLiteral("helpPage"));
    // Links are not handed to the desktop.
    page_->setOpenExternalLinks(false);
    layout->addWidget(page_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool HelpWindow::ShowPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    page_->setSearchPaths({QFileInfo(path).absolutePath()});
    page_->setHtml(QString::fromUtf8(file.readAll()));
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace orv::app
