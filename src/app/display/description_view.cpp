#include "app/display/description_view.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/common/readable_colour.h"
#include "app/display/page_find_bar.h"
#include "util/cp1251.h"
#include "util/error.h"

namespace orv::app {

namespace {
// Red on whatever the window's background is: a pure red is below a readable contrast on the
// usual light grey as on a dark one, so the red is darkened or lightened to fit.
class WarningLabel : public QLabel {
  public:
    using QLabel::QLabel;
    void FollowPalette() {
        const QColor red = ReadableOn(Qt::red, palette().color(QPalette::Window));
        if (palette().color(QPalette::WindowText) == red)
            return;
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, red);
        setPalette(pal);
    }

  protected:
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::PaletteChange)
            FollowPalette();
    }
};
}  // namespace

QLabel* MakeWarningLabel(QWidget* parent, const QString& name) {
    auto* label = new WarningLabel(QStringLiteral("Внимание! Представленная в справочнике "
                                                  "информация не является основанием для "
                                                  "самолечения."),
                                   parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    label->setFont(f);
    label->FollowPalette();
    return label;
}

QString ForTextBrowser(QString html, int zoom) {
    // The style sheet sits in the comment markers old browsers needed; Qt's style parser
    // drops the whole sheet over them. It also knows "bold" but not "bolder".
    static const QRegularExpression markers(QStringLiteral("^[ \\t]*(<!--|-->)[ \\t\\r]*$"),
                                            QRegularExpression::MultilineOption);
    html.remove(markers);
    html.replace(QStringLiteral("font-weight: bolder"), QStringLiteral("font-weight: bold"));
    // Pixel font sizes would print microscopic on a printer's resolution; points scale.
    static const QRegularExpression pixels(QStringLiteral("font-size:\\s*(\\d+)px"));
    QString out;
    qsizetype last = 0;
    for (auto it = pixels.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += QStringLiteral("font-size: %1pt").arg(m.captured(1).toInt() * 0.75 * zoom / 100.0);
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

DescriptionView::DescriptionView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("wb"));
    browser_->setOpenLinks(false);
    // The page is designed dark on white, as it prints; a dark desktop palette would put its
    // dark text on a dark background.
    QPalette page = browser_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, Qt::white);
        page.setColor(group, QPalette::Text, Qt::black);
        page.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xCC));
        page.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1A, 0x8B));
    }
    browser_->setPalette(page);
    warning_ = MakeWarningLabel(this, QStringLiteral("lbWarning"));
    connect(browser_, &QTextBrowser::anchorClicked, this, &DescriptionView::anchorClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    designedFont_ = browser_->font();
    browser_->viewport()->installEventFilter(this);
    findBar_ = new PageFindBar(browser_, this);
    layout->addWidget(findBar_);
    layout->addWidget(browser_, 1);
    layout->addWidget(warning_);
}

void DescriptionView::OpenFind() {
    findBar_->Open();
}

void DescriptionView::FocusPage() {
    browser_->setFocus();
}

void DescriptionView::Navigate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Не удалось открыть файл «" + path.toStdString() + "»");
    const QByteArray bytes = file.readAll();
    const std::string html =
        Cp1251ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(path));
    page_ = QString::fromStdString(html);
    printed_.reset();
    ApplyZoomedFont();
    browser_->setHtml(ForTextBrowser(page_, zoom_));
    findBar_->Refresh();
    QTimer::singleShot(0, this, [this, path] { emit navigateComplete(path); });
}

namespace {
// The window's fonts are set in pixels, the page's in points: either is scaled.
QFont Zoomed(QFont f, int zoom) {
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * zoom / 100.0))));
    else if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * zoom / 100.0);
    return f;
}
}  // namespace

void DescriptionView::ApplyZoomedFont() {
    // Text without a size of its own takes the browser's font.
    browser_->setFont(Zoomed(designedFont_, zoom_));
}

void DescriptionView::SetZoom(int percent) {
    if (percent == zoom_)
        return;
    zoom_ = percent;
    ApplyZoomedFont();
    if (page_.isEmpty())
        return;
    // The same part of the page stays in view.
    QScrollBar* bar = browser_->verticalScrollBar();
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0;
    ApplyZoomedFont();
    browser_->setHtml(ForTextBrowser(page_, zoom_));
    bar->setValue(static_cast<int>(at * bar->maximum()));
    findBar_->Refresh();
}

const QTextDocument& DescriptionView::PrintDocument() {
    if (zoom_ == 100)
        return *browser_->document();
    if (!printed_) {
        printed_ = std::make_unique<QTextDocument>();
        printed_->setBaseUrl(browser_->document()->baseUrl());
        printed_->setDefaultFont(designedFont_);
        printed_->setHtml(ForTextBrowser(page_));
    }
    return *printed_;
}

bool DescriptionView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == browser_->viewport() && e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (const int dy = wheel->angleDelta().y(); dy != 0)
                emit zoomStep(dy > 0 ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void DescriptionView::ScrollBy(int dy) {
    QScrollBar* bar = browser_->verticalScrollBar();
    bar->setValue(bar->value() + dy);
}

}  // namespace orv::app
