#pragma once
// "Совместный приём": the preparations a customer means to take together (Ctrl+I adds the one
// on screen) and the window that shows what their interaction sections say of each other.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace orv::app {

struct OpenReference;

class TakenTogether : public QObject {
    Q_OBJECT
  public:
    TakenTogether(OpenReference& reference, QWidget* window);

    // The description of `id` is on screen.
    void PageShown(long long id) { shown_ = id; }
    // Ctrl+I: the preparation on screen joins the set; the window opens once there are two.
    void AddShown();
    void Add(long long id);
    void Remove(std::size_t index);
    void OpenWindow();

    const std::vector<long long>& Ids() const { return ids_; }

    // The set's names (in its order) and the report's page; preparations gone from the
    // reference leave the set first.
    struct Report {
        QStringList names;
        QString html;
    };
    Report BuildReport();

  signals:
    void statusShown(const QString& text);
    void preparationChosen(long long id);  // one preparation in the list, shown

  private:
    void Status(const QString& text);

    OpenReference& reference_;
    QWidget* window_;
    long long shown_ = 0;
    std::vector<long long> ids_;
};

}  // namespace orv::app
