#pragma once
// "О программе": picture, titles, version and two links.
#include <QDialog>

class QLabel;

namespace orv::app {

inline constexpr const char* kProductAddress = "http://www.norvel.ru/orvanta";
inline constexpr const char* kSupportMail = "support@norvel.ru";

// Where the about box reads the reference's age (the last packet, the last time the server
// was reached), at each show.
class AboutHost {
  public:
    virtual ~AboutHost() = default;
    virtual QString ReferenceAge() = 0;
};

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);
    QString VersionText() const;
    // Without a host the age line stays empty.
    void SetHost(AboutHost* host) { host_ = host; }
    QString ReferenceAgeText() const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QLabel* version_;
    QLabel* age_ = nullptr;
    AboutHost* host_ = nullptr;
};

}  // namespace orv::app
