#pragma once
// The description tab: the browser pane showing the page file, and the warning under it.
#include <QFont>
#include <QUrl>
#include <QWidget>
#include <memory>

class QTextBrowser;
class QTextDocument;
class QLabel;

namespace orv::app {

class PageFindBar;

// The page as the text browser can show it (the file itself stays as written), its type
// sizes at `zoom` per cent.
QString ForTextBrowser(QString html, int zoom = 100);

QLabel* MakeWarningLabel(QWidget* parent, const QString& name);

class DescriptionView : public QWidget {
    Q_OBJECT
  public:
    explicit DescriptionView(QWidget* parent = nullptr);

    // Shows the page file (windows-1251 HTML); its folder is the base for the picture.
    // "Navigation complete" follows from the event loop.
    void Navigate(const QString& path);
    void ScrollBy(int dy);
    // Type sizes of the page on screen, per cent of the design; printing keeps the design.
    void SetZoom(int percent);
    // The page at its designed size, for the printer.
    const QTextDocument& PrintDocument();

    void OpenFind();   // Ctrl+F: the find bar above the page
    void FocusPage();  // the focus in the page, for the keys that scroll it

  signals:
    void anchorClicked(const QUrl& link);  // a link of the page
    void navigateComplete(const QString& path);
    void zoomStep(int step);  // Ctrl+wheel: +1 larger, -1 smaller

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void ApplyZoomedFont();

    QTextBrowser* browser_;  // wb: the page
    PageFindBar* findBar_;   // pageFind
    QLabel* warning_;        // lbWarning
    QString page_;
    QFont designedFont_;  // the page's HTML as read, before sizing
    int zoom_ = 100;
    std::unique_ptr<QTextDocument> printed_;
};

}  // namespace orv::app
