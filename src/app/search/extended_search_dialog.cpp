/*
 * Wraps ExtendedSearchForm in a fixed-size dialog with an added Close button. The form's search
 * and clear signals call btnFindExClick and Button1Click. The dialog accepts only when
 * RunExtendedSearch returns true, so a search that fails leaves it open with its criteria.
 */
#include "app/search/extended_search_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/search/extended_search_form.h"
#include "app/search/search_commands.h"

namespace orv::app {

ExtendedSearchDialog::ExtendedSearchDialog(SearchHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host) {
    setWindowTitle(Q("Расширенный поиск"));
    setFixedSize(451, 411);
    form_ = new ExtendedSearchForm(ExtendedSearchForm::Look::Framed, this);
    auto* closeButton = new QPushButton(Q("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("Button2"));
    // Not auto-default, so the Close button does not become the target of Enter when it gets the
    // focus.
    closeButton->setAutoDefault(false);
    form_->AddButton(closeButton);
    auto* v = new QVBoxLayout(this);
    v->addWidget(form_);

    connect(form_, &ExtendedSearchForm::searchRequested, this, [this] { btnFindExClick(); });
    connect(form_, &ExtendedSearchForm::clearRequested, this, [this] { Button1Click(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

void ExtendedSearchDialog::btnFindExClick() {
    if (RunExtendedSearch(host_, this, form_->Criteria()))
        accept();
}

void ExtendedSearchDialog::Button1Click() {
    form_->Clear();
}

void ExtendedSearchDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore, and must not clear
    // criteria typed so far.
    if (!e->spontaneous()) {
        Button1Click();  // the dialog always opens blank
        form_->NameBox()->setFocus();
    }
}

}  // namespace orv::app
