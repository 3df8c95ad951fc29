/*
 * Builds the grouped-description tab: fourteen read-only plain-text panes, each inside a captioned
 * group box, laid out from kLayout as seven rows of two inside a vertical scroll area, with the
 * warning label under the scroll area. ShowByItems fills every pane from one display record and
 * keeps the preparation's name, which ReadingCaption joins with a pane's short caption for the
 * reading window. The constructor installs this widget as event filter on each pane's viewport, so
 * Ctrl+wheel turns into zoomStep and a double-click turns into paneDoubleClicked with that pane's
 * enum value. SetZoom rescales the caption and text fonts and the two-line minimum height
 * together.
 */
#include "app/display/field_panes.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/display/description_view.h"
#include "display/display_rec.h"
#include "util/text.h"

namespace orv::app {

namespace {
// One cell of the grid: the Pane it shows, the editor's object name, and the UTF-8 group box
// caption with its key in brackets.
struct PaneLayout {
    Pane pane;
    const char* name;
    const char* caption;
};
// Rows top to bottom, left pane first.
const PaneLayout kLayout[kPaneCount] = {
    {Pane::Syn, "mmSyn", "Синонимы (F2)"},
    {Pane::FGr, "mmFGr", "Фарм. группа (Shift+F2)"},
    {Pane::Izg, "mmIzg", "Производители (F3)"},
    {Pane::Sostav, "mmSostav", "Состав (Shift+F3)"},
    {Pane::Pokaz, "mmPokaz", "Показания к применению (F4)"},
    {Pane::PPokaz, "mmPPokaz", "Противопокозания (Shift+F4)"},
    {Pane::Action, "mmAction", "Фарм. действие (F5)"},
    {Pane::VAction, "mmVAction", "Взаимодействие (Shift+F5)"},
    {Pane::Doza, "mmDoza", "Способ применения и дозы (F6)"},
    {Pane::Peredoz, "mmPeredoz", "Передозировка (Shift+F6)"},
    {Pane::LekFrm, "mmLekFrm", "Лекарственные формы (F8)"},
    {Pane::Stor, "mmStor", "Условия хранения (Shift+F8)"},
    {Pane::Special, "mmSpec", "Особые указания (F7)"},
    {Pane::PAction, "mmPAction", "Побочное действие (Shift+F7)"},
};

// The designed fonts; SetZoom starts again from these each time, so zoom steps never compound on
// an already zoomed font.
QFont SansSerif8(bool bold) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}
}  // namespace

FieldPanes::FieldPanes(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsGr"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    // On a small screen the rows keep a readable height and the tab scrolls instead.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tsGrScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* container = new QWidget(scroll);
    auto* rows = new QVBoxLayout(container);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Seven rows of two cover kLayout's fourteen entries, cell (r, c) taking entry r*2+c.
    // Placement follows kLayout, while panes_, frames_ and captions_ are indexed by the enum
    // value, so Pane::Special (enum 10) lands in row 6 beside PAction, not in row 5.
    for (int r = 0; r < 7; ++r) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        for (int c = 0; c < 2; ++c) {
            const PaneLayout& entry = kLayout[r * 2 + c];
            auto* frame = new QGroupBox(QString::fromUtf8(entry.caption), container);
            frame->setFont(SansSerif8(true));
            auto* edit = new QPlainTextEdit(frame);
            edit->setObjectName(QString::fromLatin1(entry.name));
            edit->setReadOnly(true);
            edit->setFont(SansSerif8(false));
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            // Two lines and the frame: the whole text is a double-click away.
            edit->setMinimumSize(60, edit->fontMetrics().lineSpacing() * 2 + 8);
            // The filter goes on the viewport because a plain text edit's mouse and wheel events
            // reach its viewport; eventFilter matches double-clicks against these viewports.
            edit->viewport()->installEventFilter(this);
            auto* inner = new QVBoxLayout(frame);
            inner->setContentsMargins(2, 2, 2, 2);
            inner->addWidget(edit);
            // Both columns stay in view on a narrow screen: a long caption is cut, not the
            // pane beside it.
            frame->setMinimumWidth(80);
            row->addWidget(frame, 1);
            // kLayout names each of the fourteen Pane values once, so every slot of the three
            // arrays is filled here.
            panes_[static_cast<size_t>(entry.pane)] = edit;
            frames_[static_cast<size_t>(entry.pane)] = frame;
            // The caption without its key: "Состав (Shift+F3)" is "Состав".
            QString caption = QString::fromUtf8(entry.caption);
            // Cut at the last " ("; a caption without one gives -1, and left(-1) keeps the whole
            // caption.
            captions_[static_cast<size_t>(entry.pane)] =
                caption.left(caption.lastIndexOf(QStringLiteral(" (")));
        }
        // Equal stretch, so the seven rows share the height evenly until their minimum heights
        // force the area to scroll.
        rows->addLayout(row, 1);
    }
    scroll->setWidget(container);
    outer->addWidget(scroll, 1);
    warning_ = MakeWarningLabel(this, QStringLiteral("lbWarning1"));
    outer->addWidget(warning_);
}

// name_ is kept for ReadingCaption; each field replaces its pane's whole text.
void FieldPanes::ShowByItems(const TDisplayRec& rec) {
    auto set = [this](Pane p, const std::string& text) {
        panes_[static_cast<size_t>(p)]->setPlainText(QString::fromStdString(StripMarkup(text)));
    };
    name_ = QString::fromStdString(rec.Name);
    set(Pane::Syn, rec.Synonyms);
    set(Pane::FGr, rec.PharmGroup);
    set(Pane::Izg, rec.Manufacturers);
    set(Pane::Sostav, rec.Composition);
    set(Pane::Pokaz, rec.Indications);
    set(Pane::PPokaz, rec.Contraindications);
    set(Pane::Action, rec.PharmAction);
    set(Pane::VAction, rec.Interactions);
    set(Pane::Doza, rec.Dosage);
    set(Pane::Peredoz, rec.Overdose);
    set(Pane::Special, rec.SpecialNotes);
    set(Pane::PAction, rec.SideEffects);
    set(Pane::LekFrm, rec.DosageForms);
    set(Pane::Stor, rec.Storage);
}

// Both fonts are rebuilt from the 8-point design, e.g. 150 per cent gives 12 points. The minimum
// height is recomputed with the new line spacing as in the constructor; the warning label keeps
// its size.
void FieldPanes::SetZoom(int percent) {
    QFont caption = SansSerif8(true), text = SansSerif8(false);
    caption.setPointSizeF(caption.pointSizeF() * percent / 100.0);
    text.setPointSizeF(text.pointSizeF() * percent / 100.0);
    for (size_t i = 0; i < panes_.size(); ++i) {
        frames_[i]->setFont(caption);
        panes_[i]->setFont(text);
        panes_[i]->setMinimumHeight(panes_[i]->fontMetrics().lineSpacing() * 2 + 8);
    }
}

// With no preparation name, only the section is returned, without the dash.
QString FieldPanes::ReadingCaption(Pane pane) const {
    const QString& section = captions_[static_cast<size_t>(pane)];
    return name_.isEmpty() ? section : name_ + QStringLiteral(" — ") + section;
}

QString FieldPanes::PaneText(Pane pane) const {
    return panes_[static_cast<size_t>(pane)]->toPlainText();
}

// Ctrl+wheel is consumed even with no vertical delta, so the pane never scrolls under it; a
// double-click is consumed after being mapped back to its pane's index, so the editor does not
// also select a word.
bool FieldPanes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        if (const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y(); dy != 0)
            emit zoomStep(dy > 0 ? 1 : -1);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (size_t i = 0; i < panes_.size(); ++i) {
            if (panes_[i]->viewport() == watched) {
                emit paneDoubleClicked(static_cast<Pane>(i));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv::app
