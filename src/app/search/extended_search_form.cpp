/*
 * Builds the extended-search criteria form in one of two looks and reports its buttons as
 * searchRequested and clearRequested, leaving the search to its owner. The labelled look puts
 * captions above the fields and Clear left of Search, and it filters the text fields' keys so
 * CriteriaKeyOf's Search and Clear keys raise the same signals. The framed look boxes each field
 * and puts Search first. Both looks build buttonRow_, so AddButton can append the owner's button
 * afterwards. Criteria reads the fields into a SearchCriteria, and Clear empties them and selects
 * the first section.
 */
#include "app/search/extended_search_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/search/criteria_keys.h"
#include "app/search/section_choice.h"

namespace orv::app {

namespace {

QPlainTextEdit* CriteriaMemo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    // Lines are never wrapped but scrolled sideways, and both bars stay in place instead of
    // appearing and vanishing as text changes.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on instead of inserting a tab character, so the Tab order passes through
    // the memos.
    m->setTabChangesFocus(true);
    return m;
}

QLineEdit* CriteriaBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton* FormButton(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(Q(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so a button that gets the focus does not take over Enter.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* Framed(const char* caption, QWidget* inner, QWidget* parent) {
    auto* box = new QGroupBox(Q(caption), parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(6, 4, 6, 6);
    l->addWidget(inner);
    return box;
}

}  // namespace

ExtendedSearchForm::ExtendedSearchForm(Look look, QWidget* parent) : QWidget(parent) {
    // Created in the order the Tab key walks them.
    name_ = CriteriaBox(this, "edfName");
    synonyms_ = CriteriaBox(this, "edfSyn");
    indications_ = CriteriaMemo(this, "mmfPrim");
    action_ = CriteriaMemo(this, "mmfAction");
    text_ = CriteriaBox(this, "edfText");
    text_->setPlaceholderText(Q("например: кашель"));
    section_ = NewSectionChoice(this);
    if (look == Look::Labelled) {
        clearButton_ = FormButton("Очистить (Ctrl+Del)", "Button1", this);
        findButton_ = FormButton("Искать (Ctrl+Enter)", "btnFindEx", this);
        LayOutLabelled();
        // The section choice and the buttons are not filtered, so the key shortcuts work only
        // while one of these five fields has the focus.
        for (QWidget* w :
             std::initializer_list<QWidget*>{name_, synonyms_, indications_, action_, text_})
            w->installEventFilter(this);
    } else {
        findButton_ = FormButton("Искать", "btnFindEx", this);
        clearButton_ = FormButton("Очистить", "Button1", this);
        LayOutFramed();
    }
    connect(findButton_, &QPushButton::clicked, this, &ExtendedSearchForm::searchRequested);
    connect(clearButton_, &QPushButton::clicked, this, &ExtendedSearchForm::clearRequested);
}

void ExtendedSearchForm::LayOutLabelled() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(Q("Наименование:"), this));
    v->addWidget(name_);
    v->addWidget(new QLabel(Q("Синонимы:"), this));
    v->addWidget(synonyms_);
    v->addWidget(new QLabel(Q("Показания к применению:"), this));
    v->addWidget(indications_);
    v->addWidget(new QLabel(Q("Фармакологическое действие:"), this));
    v->addWidget(action_);
    v->addWidget(new QLabel(Q("Текст описания:"), this));
    auto* text = new QHBoxLayout;
    // With stretch 3 to 2, the text box takes three fifths of the row's width and the section
    // choice two fifths.
    text->addWidget(text_, 3);
    text->addWidget(section_, 2);
    v->addLayout(text);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addWidget(clearButton_);
    buttonRow_->addStretch();
    buttonRow_->addWidget(findButton_);
    v->addLayout(buttonRow_);
}

void ExtendedSearchForm::LayOutFramed() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(Framed("Наименование", name_, this));
    v->addWidget(Framed("Синонимы", synonyms_, this));
    // Only the memos get stretch 1, so extra height goes to them while the one-line boxes keep
    // theirs.
    v->addWidget(Framed("Показания к применению", indications_, this), 1);
    v->addWidget(Framed("Фармакологическое действие", action_, this), 1);
    auto* text = new QWidget(this);
    auto* row = new QHBoxLayout(text);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_, 3);
    row->addWidget(section_, 2);
    v->addWidget(Framed("Текст описания", text, this));
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addWidget(findButton_);
    buttonRow_->addWidget(clearButton_);
    buttonRow_->addStretch();
    v->addLayout(buttonRow_);
}

// Either layout has created buttonRow_, so this is valid once the constructor has run. The button
// lands at the row's end: after Search in the labelled look, and after the stretch, at the right
// edge, in the framed look.
void ExtendedSearchForm::AddButton(QPushButton* button) {
    buttonRow_->addWidget(button);
}

SearchCriteria ExtendedSearchForm::Criteria() const {
    return {name_->text(),          synonyms_->text(), indications_->toPlainText(),
            action_->toPlainText(), text_->text(),     ChosenSection(section_)};
}

void ExtendedSearchForm::Clear() {
    name_->clear();
    synonyms_->clear();
    indications_->clear();
    action_->clear();
    text_->clear();
    section_->setCurrentIndex(0);
}

bool ExtendedSearchForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        switch (CriteriaKeyOf(static_cast<QKeyEvent*>(e))) {
            case CriteriaKey::Search:
                emit searchRequested();
                // Returning true consumes the key, so the field does not receive it as well.
                return true;
            case CriteriaKey::Clear:
                emit clearRequested();
                return true;
            case CriteriaKey::None:
                break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace orv::app
