#include "app/display/description_view.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/shell/readable_colour.h"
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

QString ForTextBrowser(QString html) {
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
        out += QStringLiteral("font-size: %1pt").arg(m.captured(1).toInt() * 0.75);
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

DescriptionView::DescriptionView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    wb = new QTextBrowser(this);
    wb->setObjectName(QStringLiteral("wb"));
    wb->setOpenLinks(false);
    // The page is designed dark on white, as it prints; a dark desktop palette would put its
    // dark text on a dark background.
    QPalette page = wb->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, Qt::white);
        page.setColor(group, QPalette::Text, Qt::black);
        page.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xCC));
        page.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1A, 0x8B));
    }
    wb->setPalette(page);
    lbWarning = MakeWarningLabel(this, QStringLiteral("lbWarning"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(wb, 1);
    layout->addWidget(lbWarning);
}

void DescriptionView::Navigate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Не удалось открыть файл «" + path.toStdString() + "»");
    const QByteArray bytes = file.readAll();
    const std::string html =
        Cp1251ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    wb->document()->setBaseUrl(QUrl::fromLocalFile(path));
    wb->setHtml(ForTextBrowser(QString::fromStdString(html)));
    QTimer::singleShot(0, this, [this, path] { emit navigateComplete(path); });
}

void DescriptionView::ScrollBy(int dy) {
    QScrollBar* bar = wb->verticalScrollBar();
    bar->setValue(bar->value() + dy);
}

}  // namespace orv::app
