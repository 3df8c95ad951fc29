#include "app/search/extended_search_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/search/search_commands.h"
#include "app/search/section_choice.h"

namespace orv::app {

namespace {
QGroupBox* Framed(const char* caption, QWidget* inner, QWidget* parent) {
    auto* box = new QGroupBox(Q(caption), parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(6, 4, 6, 6);
    l->addWidget(inner);
    return box;
}
QPlainTextEdit* CriteriaMemo() {
    auto* m = new QPlainTextEdit;
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    return m;
}
}  // namespace

ExtendedSearchDialog::ExtendedSearchDialog(SearchHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host) {
    setWindowTitle(Q("Расширенный поиск"));
    setFixedSize(451, 411);
    edfName = new QLineEdit;
    edfSyn = new QLineEdit;
    mmfPrim = CriteriaMemo();
    mmfAction = CriteriaMemo();
    edfText = new QLineEdit;
    edfText->setObjectName(QStringLiteral("edfText"));
    edfText->setPlaceholderText(Q("например: кашель"));
    cbSection = NewSectionChoice(nullptr);
    btnFindEx = new QPushButton(Q("Искать"), this);
    Button1 = new QPushButton(Q("Очистить"), this);
    Button2 = new QPushButton(Q("Закрыть"), this);
    for (QPushButton* b : {btnFindEx, Button1, Button2})
        b->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(Framed("Наименование", edfName, this));
    v->addWidget(Framed("Синонимы", edfSyn, this));
    v->addWidget(Framed("Показания к применению", mmfPrim, this), 1);
    v->addWidget(Framed("Фармакологическое действие", mmfAction, this), 1);
    auto* text = new QWidget;
    auto* row = new QHBoxLayout(text);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edfText, 3);
    row->addWidget(cbSection, 2);
    v->addWidget(Framed("Текст описания", text, this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFindEx);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    connect(btnFindEx, &QPushButton::clicked, this, [this] { btnFindExClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
}

SearchCriteria ExtendedSearchDialog::Criteria() const {
    return {edfName->text(),          edfSyn->text(),  mmfPrim->toPlainText(),
            mmfAction->toPlainText(), edfText->text(), ChosenSection(cbSection)};
}

void ExtendedSearchDialog::btnFindExClick() {
    if (RunExtendedSearch(host_, this, Criteria()))
        accept();
}

void ExtendedSearchDialog::Button1Click() {
    edfName->clear();
    edfSyn->clear();
    mmfPrim->clear();
    mmfAction->clear();
    edfText->clear();
    cbSection->setCurrentIndex(0);
}

void ExtendedSearchDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        Button1Click();  // the dialog always opens blank
        edfName->setFocus();
    }
}

}  // namespace orv::app
