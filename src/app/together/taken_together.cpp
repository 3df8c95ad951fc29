/*
 * Keeps the ordered list of preparation ids a customer takes together, adds to it from the page on
 * screen, and builds the interaction report the window shows. Add loads the preparation before
 * anything else, so an id whose load throws an Error is dropped without a message; a duplicate or
 * a full set only produces a status line. BuildReport prunes ids_ to the preparations that still
 * load, so the names it returns line up index for index with Ids(), which the window relies on
 * when it opens or removes a row.
 */
#include "app/together/taken_together.h"

#include <algorithm>

#include "app/common/program_state.h"
#include "app/together/taken_together_window.h"
#include "search/interactions.h"
#include "util/error.h"
#include "words/word_forms.h"

namespace orv::app {

TakenTogether::TakenTogether(OpenReference& reference, QWidget* window)
    : QObject(window), reference_(reference), window_(window) {}

void TakenTogether::Status(const QString& text) {
    emit statusShown(text);
}

void TakenTogether::AddShown() {
    if (shown_ <= 0 || !reference_.HasReference())
        return;
    Add(shown_);
}

void TakenTogether::Add(long long id) {
    QString name;
    try {
        name = QString::fromStdString(LoadTakenPreparation(reference_.Ref(), id).name);
    } catch (const Error&) {
        return;  // the preparation is gone
    }
    // The duplicate test comes after the load so the message can name the preparation that is
    // already in the set.
    if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) {
        Status(QStringLiteral("«%1» уже в совместном приёме").arg(name));
        return;
    }
    if (ids_.size() >= kMaxTakenTogether) {
        Status(QStringLiteral("В совместном приёме уже %1 препаратов — уберите один в окне "
                              "«Совместный приём»")
                   .arg(kMaxTakenTogether));
        return;
    }
    ids_.push_back(id);
    // Below kMinTakenTogether the window would only show the "add at least two" page, so it is not
    // opened yet.
    if (ids_.size() < kMinTakenTogether) {
        Status(QStringLiteral("«%1» добавлен к совместному приёму; добавьте ещё препарат "
                              "(Ctrl+I)")
                   .arg(name));
        return;
    }
    Status(QStringLiteral("«%1» добавлен к совместному приёму (препаратов: %2)")
               .arg(name)
               .arg(ids_.size()));
    OpenWindow();
}

void TakenTogether::Remove(std::size_t index) {
    // An index past the end is ignored rather than erasing out of range.
    if (index < ids_.size())
        ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
}

TakenTogether::Report TakenTogether::BuildReport() {
    Report r;
    if (!reference_.HasReference())
        return r;
    std::vector<TakenPreparation> set;
    std::vector<long long> kept;
    for (long long id : ids_) {
        try {
            set.push_back(LoadTakenPreparation(reference_.Ref(), id));
            kept.push_back(id);
        } catch (const Error&) {
            // Deleted by an update since it was added: it leaves the set.
        }
    }
    ids_ = kept;
    for (const TakenPreparation& p : set)
        r.names << QString::fromStdString(p.name);
    // Measured on the pruned set: two ids of which one no longer loads fall back to the prompt
    // page.
    if (set.size() < kMinTakenTogether) {
        r.html = QStringLiteral(
            "<p>Добавьте к совместному приёму не меньше двух препаратов: "
            "откройте описание и нажмите Ctrl+I (или пункт «Добавить к "
            "совместному приёму» в меню списка).</p>");
        return r;
    }
    r.html = QString::fromStdString(TakenTogetherHtml(set, FindMentions(set, WordForms::Shared())));
    return r;
}

void TakenTogether::OpenWindow() {
    // Modal: Add returns only after the window closes, and an accepted window with a chosen row is
    // passed on as preparationChosen.
    TakenTogetherWindow window(*this, window_);
    if (window.exec() == QDialog::Accepted && window.Chosen())
        emit preparationChosen(*window.Chosen());
}

}  // namespace orv::app
