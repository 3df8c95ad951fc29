#pragma once
// The list window of the bookmarks, in two kinds:
// - "История": the preparations looked at, most recent first, with their dates;
// - "Избранное": the preparations the user pinned, in the order added or as rearranged;
//   "Выше"/"Ниже" (Ctrl+Up/Ctrl+Down) reorder, "Удалить" (Del) removes, each change saved at
//   once.
// Enter or a double click opens an entry: the window closes and the caller opens it.
#include <QDialog>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace orv::app {

class BookmarksController;

class BookmarkListWindow : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { History, Favourites };

    BookmarkListWindow(Kind kind, BookmarksController& bookmarks, QWidget* parent = nullptr);

    std::optional<size_t> Chosen() const { return chosen_; }

  private:
    void AddEditButtons();
    void Fill(int current);
    void OpenCurrent();
    void Move(int delta);
    void RemoveCurrent();
    int CurrentRow() const;

    const Kind kind_;
    BookmarksController& bookmarks_;
    QTreeWidget* list_;                    // lvHistory, lvFavourites
    QPushButton* openButton_;              // btnOpen
    QPushButton* upButton_ = nullptr;      // btnUp, favourites only
    QPushButton* downButton_ = nullptr;    // btnDown, favourites only
    QPushButton* removeButton_ = nullptr;  // btnRemove, favourites only
    QPushButton* closeButton_;             // btnClose
    std::optional<size_t> chosen_;
};

}  // namespace orv::app
